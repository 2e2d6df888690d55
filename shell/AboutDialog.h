#pragma once

#include "toolkit/Toolkit.h"

#include <QDialog>

class QPushButton;

namespace quillmoor::shell {

class LinkLabel;

// The addresses the About dialog shows and opens.
struct AboutAddresses {
    QString website;
    QString websiteMirror;  // for when the first one does not answer
    QString email;
};

// The addresses this build was configured with.
AboutAddresses configuredAboutAddresses();

// The About dialog: what the editors are for, the terms they come under, and
// links to the project's site and its fault-report address. Made anew for
// each showing, so the links start blue every time.
class AboutDialog final : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(toolkit::DesktopShell& desktop, QWidget* parent = nullptr,
                         const AboutAddresses& addresses = configuredAboutAddresses());

    // The run of spaces in the "(or ...)" caption that the second address
    // lies over.
    static constexpr int mirrorGapSpaces = 68;

protected:
    // Sees every key before the dialog's controls do: Esc closes from
    // anywhere, and Enter presses OK unless a link has the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* ok_ = nullptr;
};

}  // namespace quillmoor::shell
