/*
 * Builds the About window: a read-only text panel above rows of clickable addresses and an OK
 * button. The constructor does nearly all the work: it creates the widgets, sizes them through
 * Twips, stacks them in layouts, sets the tab order, installs itself as event filter on its
 * children and centres the finished window. The second address gets a row of its own, MirrorRow,
 * which lays the link over a gap that GapLabel leaves in its caption. After that eventFilter()
 * handles Escape and Enter wherever the focus is.
 */
#include "shell/AboutDialog.h"

#include "shell/BuildSettings.h"
#include "shell/LinkLabel.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace quillmoor::shell {

AboutAddresses configuredAboutAddresses()
{
    // The values are matched by position: website, second website, e-mail.
    return {QString::fromUtf8(build::website), QString::fromUtf8(build::websiteMirror),
            QString::fromUtf8(build::email)};
}

namespace {

// arg() puts the version in place of %1. A percent sign followed by a digit anywhere else in this
// text would be taken for a place marker too.
QString aboutText()
{
    // Kept short enough to read without scrolling much in the panel's width.
    return QStringLiteral(
               "<p><b>Quillmoor Save State Editors</b><br>version %1</p>"
               "<p>Two small programs that change a game of Quillmoor inside an emulator save state. "
               "<i>Main</i> edits the eight characters of the party, the party's money and its "
               "encounter counter; <i>Item</i> edits the 512 slots of the party's inventory. "
               "Both write your changes back into the same file, in place, and touch no other byte "
               "of it. A save right after an open writes back what was read, except a value above "
               "its field's largest, which <i>Main</i> shows and saves as that largest value (a "
               "Stamina of 1200 becomes 1000); the field's tooltip says so.</p>"
               "<p><b>Back up first.</b> Copy a save state before you edit it. A value the game "
               "does not expect can spoil a game for good, and the copy is your only way back.</p>"
               "<p><b>Terms.</b> Free to use, copy and share, changed or unchanged, at no charge. "
               "The editors come with no warranty of any kind: you use them at your own risk.</p>"
               "<p><b>Faults.</b> If something goes wrong, please write to the e-mail address "
               "below: say what you did, what you expected and what happened instead.</p>")
        .arg(QString::fromUtf8(build::version));
}

// Lengths in the dialog are measured in twips (1440 to the inch) and scaled to
// the screen, so the proportions hold at any resolution.
class Twips {
public:
    // The horizontal resolution is read once and serves for heights as well as widths.
    explicit Twips(const QWidget& widget) : dotsPerInch_(widget.logicalDpiX()) {}
    // At 96 dots per inch 1440 twips are 96 pixels and 375 twips are 25. Dividing by 1440.0 keeps
    // the fraction for lround(); an integer division would cut it off first.
    int operator()(int twips) const { return static_cast<int>(std::lround(twips * dotsPerInch_ / 1440.0)); }

private:
    int dotsPerInch_;
};

// A label whose caption holds a run of spaces that is drawn as a gap of a
// chosen width, whatever the font makes of the spaces themselves.
class GapLabel final : public QLabel {
public:
    // Plain text keeps QLabel from taking a caption for markup, which paintEvent() would not
    // interpret, as it draws the raw pieces.
    GapLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) { setTextFormat(Qt::PlainText); }

    // Where the gap begins, from the left of the label's contents.
    qreal gapStart() const { return QFontMetricsF(font()).horizontalAdvance(pieces().first); }

    // The gap counts towards sizeHint(), so the layout has to be told as well as the label
    // repainted.
    void setGapWidth(qreal width)
    {
        gap_ = width;
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        const auto [before, after] = pieces();
        const QFontMetricsF metrics(font());
        const QMargins margins = contentsMargins();
        const qreal width = metrics.horizontalAdvance(before) + gap_ + metrics.horizontalAdvance(after);
        // Rounded up, because a width cut to whole pixels could clip the last character. The
        // height does not depend on the gap and is left to QLabel.
        return {static_cast<int>(std::ceil(width)) + margins.left() + margins.right(), QLabel::sizeHint().height()};
    }
    // The same as the wanted size, so a layout cannot squeeze the label and cut off the text after
    // the gap.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const auto [before, after] = pieces();
        QPainter painter(this);
        QRect area = contentsRect();
        style()->drawItemText(&painter, area, alignment(), palette(), isEnabled(), before, foregroundRole());
        // The second piece starts where the first one ends plus the gap. gapStart() is measured
        // from the left, so this holds for left-aligned text, which is QLabel's default.
        area.setLeft(area.left() + static_cast<int>(std::lround(gapStart() + gap_)));
        style()->drawItemText(&painter, area, alignment(), palette(), isEnabled(), after, foregroundRole());
    }

private:
    // The caption before and after its run of spaces.
    std::pair<QString, QString> pieces() const
    {
        // Two spaces or more make the gap; single spaces between words stay in the text. The run
        // itself belongs to neither piece. A caption without a run comes back whole as the first
        // piece, with an empty second one.
        static const QRegularExpression run(QStringLiteral(" {2,}"));
        const QString caption = text();
        const QRegularExpressionMatch found = run.match(caption);
        if (!found.hasMatch()) return {caption, {}};
        return {caption.left(found.capturedStart()), caption.mid(found.capturedEnd())};
    }

    qreal gap_ = 0;
};

// The row "(or <second address> if the first one doesn't work)". The caption
// keeps its run of spaces, and the second address lies over that run, which
// is drawn as wide as the address and a space either side: the row reads as
// one sentence whatever the font and however long the address.
class MirrorRow final : public QWidget {
public:
    MirrorRow(LinkLabel* link, QWidget* parent) : QWidget(parent), link_(link)
    {
        // mirrorGapSpaces has to be at least 2, or pieces() finds no run and the address would be
        // laid over the end of the caption.
        caption_ = new GapLabel(QStringLiteral("(or") + QString(AboutDialog::mirrorGapSpaces, QLatin1Char(' ')) +
                                    QStringLiteral("if the first one doesn't work)"),
                                this);
        caption_->setObjectName(QStringLiteral("Label3"));
        // The link arrives as a child of the dialog and becomes a sibling of the caption here. It
        // must lie on top, since the caption covers the whole row and would otherwise get the
        // mouse clicks.
        link_->setParent(this);
        link_->raise();
        fit();
    }

    QSize sizeHint() const override
    {
        // The link lies inside the caption's gap, so it adds nothing to the width, but it may be
        // the taller of the two.
        return {caption_->sizeHint().width(), std::max(caption_->sizeHint().height(), link_->sizeHint().height())};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        // The gap and the link's position were measured in the old font and would no longer line
        // up with the text.
        if (event->type() == QEvent::FontChange) fit();
    }

private:
    void fit()
    {
        const qreal space = QFontMetricsF(caption_->font()).horizontalAdvance(QLatin1Char(' '));
        const qreal address = QFontMetricsF(link_->font()).horizontalAdvance(link_->text());
        // Set before any sizeHint() below is read, as the caption's hint includes the gap. If
        // "(or" is 20 wide, a space 4 and the address 120, the gap is 128: the address starts at
        // 24 and the rest of the caption at 148, one space after the address ends at 144.
        caption_->setGapWidth(space + address + space);

        const int height = sizeHint().height();
        caption_->setGeometry(0, 0, caption_->sizeHint().width(), height);
        const qreal addressStart = caption_->contentsRect().left() + caption_->gapStart() + space;
        // The link's own left margin is taken off so that its text, not its edge, starts at
        // addressStart.
        link_->setGeometry(static_cast<int>(std::lround(addressStart)) - link_->contentsMargins().left(), 0,
                           link_->sizeHint().width(), height);
        updateGeometry();
    }

    GapLabel* caption_ = nullptr;
    LinkLabel* link_ = nullptr;
};

// The stretch at the end takes the spare width, which keeps label and link together on the left.
// The layout has no parent yet; the caller's addLayout() takes ownership of it.
QHBoxLayout* labelledLinkRow(QLabel* label, LinkLabel* link, int gap)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(gap);
    row->addWidget(label);
    row->addWidget(link);
    row->addStretch(1);
    return row;
}

}  // namespace

// CustomizeWindowHint switches off the default title bar buttons, so the bar gets just what is
// listed here: a title and a close button. The last flag gives the window a thin, fixed frame on
// Windows.
AboutDialog::AboutDialog(toolkit::DesktopShell& desktop, QWidget* parent, const AboutAddresses& addresses)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));
    const Twips twips(*this);

    auto* text = new QTextEdit(this);
    text->setObjectName(QStringLiteral("RichTextBox1"));
    text->setReadOnly(true);
    // Has to come after setReadOnly(), which sets the interaction flags itself and would undo the
    // selection by keyboard.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->document()->setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text->setHtml(aboutText());
    // A minimum and not a fixed width: when the second address makes its row wider than this, the
    // dialog and the panel grow with it.
    text->setMinimumWidth(twips(5295));
    text->setFixedHeight(twips(4020));

    auto* websiteLabel = new QLabel(QStringLiteral("Website:"), this);
    websiteLabel->setObjectName(QStringLiteral("Label1"));
    auto* website = new LinkLabel(addresses.website, addresses.website, desktop, this);
    website->setObjectName(QStringLiteral("lblLink"));

    auto* mirror = new LinkLabel(addresses.websiteMirror, addresses.websiteMirror, desktop, this);
    mirror->setObjectName(QStringLiteral("lblLink2"));
    auto* mirrorRow = new MirrorRow(mirror, this);

    auto* emailLabel = new QLabel(QStringLiteral("E-mail:"), this);
    emailLabel->setObjectName(QStringLiteral("Label2"));
    // The label shows the bare address, while its target carries the mailto: scheme.
    auto* email = new LinkLabel(addresses.email, QStringLiteral("mailto:") + addresses.email, desktop, this);
    email->setObjectName(QStringLiteral("lblEmail"));

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("cmdOK"));
    ok_->setDefault(true);
    ok_->setMinimumSize(twips(1185), twips(375));
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(twips(120), twips(180), twips(120), twips(135));
    rows->setSpacing(twips(45));
    rows->addLayout(labelledLinkRow(websiteLabel, website, twips(90)));
    rows->addWidget(mirrorRow);
    rows->addLayout(labelledLinkRow(emailLabel, email, twips(90)));
    rows->addSpacing(twips(165));
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(ok_);
    buttonRow->addStretch(1);
    rows->addLayout(buttonRow);

    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->setSpacing(0);
    whole->addWidget(text);
    whole->addLayout(rows);
    // The dialog takes the size its contents need and cannot be resized.
    whole->setSizeConstraint(QLayout::SetFixedSize);

    // Each call places its second widget after its first, so the chain is built from front to
    // back: OK, the three links, then the text panel.
    setTabOrder(ok_, website);
    setTabOrder(website, mirror);
    setTabOrder(mirror, email);
    setTabOrder(email, text);
    ok_->setFocus();

    // Key presses go to the widget that has the focus, so the filter must sit on all of them.
    // findChildren() also reaches nested widgets such as the link in the mirror row, but a child
    // created after this loop would be missed.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

    // Runs the layout now. Without it rect() would not have its final size yet and the window
    // would be centred wrongly.
    whole->activate();
    const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) move(screen->availableGeometry().center() - rect().center());
}

// Sees each key press before the child does, so the text panel cannot use it up; returning true
// ends its delivery. Escape rejects the dialog, while Enter clicks OK and so accepts it.
bool AboutDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    // Return is the main key and Enter the one on the keypad. When a link has the focus the key is
    // passed on to that link instead of closing the dialog.
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && qobject_cast<LinkLabel*>(watched) == nullptr) {
        ok_->click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace quillmoor::shell
