#include "shell/desktop/DesktopIdentity.h"

#include "shell/ProgramFiles.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <array>

// The resource lives in a static library: naming its initialiser here keeps
// the linker from dropping it from the programs.
static void registerIconResource() { Q_INIT_RESOURCE(quillmoor_icon); }

namespace quillmoor {
namespace {

constexpr std::array iconSizes{16, 32, 48, 64, 128};
// The sizes a window hands to the window manager, which on X decodes them all
// as the window is made. Larger views (a task switcher, a menu) take the
// installed theme icon of the desktop entry; a larger size asked for here is
// still drawn from the largest picture.
constexpr int largestWindowIconSize = 64;

// Reads a size of the icon only when it is first drawn. A QIcon filled with
// addFile decodes every file at once, which would put the decoding of all
// sizes into every start, also where no window icon is ever drawn.
// Every mode and state draw the same picture: the icon is a window's, never
// a disabled control's.
class ResourceIconEngine final : public QIconEngine {
public:
    QPixmap pixmap(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override
    {
        // The smallest picture at least as large as asked for, else the
        // largest; scaled down when it is larger.
        const int wanted = qMax(size.width(), size.height());
        std::size_t index = 0;
        while (index + 1 < iconSizes.size() && iconSizes[index] < wanted) ++index;
        QPixmap& picture = pictures_[index];
        if (picture.isNull()) {
            picture.load(QStringLiteral(":/quillmoor/icons/quillmoor-%1.png").arg(iconSizes[index]), "PNG");
        }
        if (picture.isNull() || wanted >= iconSizes[index]) return picture;
        return picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QSize actualSize(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override
    {
        const int side = qMin(qMin(size.width(), size.height()), iconSizes.back());
        return {side, side};
    }

    QList<QSize> availableSizes(QIcon::Mode /*mode*/, QIcon::State /*state*/) override
    {
        QList<QSize> sizes;
        for (const int size : iconSizes) {
            if (size <= largestWindowIconSize) sizes.append(QSize(size, size));
        }
        return sizes;
    }

    QIconEngine* clone() const override { return new ResourceIconEngine(*this); }
    QString key() const override { return QStringLiteral("quillmoor-resource"); }

private:
    std::array<QPixmap, iconSizes.size()> pictures_;
};

}  // namespace

QIcon applicationIcon()
{
    registerIconResource();
    return QIcon(new ResourceIconEngine);
}

}  // namespace quillmoor

namespace quillmoor::shell {

QString desktopEntryName(EditorProgram program)
{
    return program == EditorProgram::Main ? QStringLiteral("quillmoor-main-editor")
                                          : QStringLiteral("quillmoor-item-editor");
}

void identifyToDesktop(EditorProgram program)
{
    QCoreApplication::setApplicationName(programName(program));
    QGuiApplication::setDesktopFileName(desktopEntryName(program));
    QApplication::setWindowIcon(applicationIcon());
}

}  // namespace quillmoor::shell
