// Alert sounds, web links and the ways to end the program.
#include "MainUnit.h"

#include "Desktop.h"
#include "Dialogs.h"
#include "Links.h"
#include "SoundPlayer.h"
#include "StatusFrameUnit.h"

#include <QTextEdit>
#include <QUrl>
#include <array>

#ifndef NORVALE_WEB_SITE
#error "NORVALE_WEB_SITE must name the site of the Help menu"
#endif

namespace {

// Desktop sound events by number.
constexpr std::array<const char*, 5> kSoundNames = {
    "dialog-information", "dialog-warning", "dialog-error", "dialog-question", "button-pressed"};

} // namespace

void TMainForm::StatusFrame1Repaint() {
    // Shown before the line goes out, without running other events in between.
    StatusFrame1->OutputArea->viewport()->repaint();
}

void TMainForm::DoSound(int number) {
    if (number < 1 || number > static_cast<int>(kSoundNames.size())) {
        return;
    }
    try {
        sounds_.Play(QString::fromLatin1(kSoundNames[static_cast<std::size_t>(number - 1)]));
    } catch (...) {
        AppendErrorLog("EXCEPTION - (DoSound) Error Playing Sound");
    }
}

void TMainForm::OpenWebPage(const QString& path) {
    OpenLink(QStringLiteral(NORVALE_WEB_SITE) + path + "?irc");
}

void TMainForm::OpenLink(const QString& address) {
    if (address.startsWith(QStringLiteral("irc://"), Qt::CaseInsensitive) ||
        address.startsWith(QStringLiteral("ircs://"), Qt::CaseInsensitive)) {
        OfferLink(address);
        return;
    }
    if (!desktop_.OpenUrl(richtext::LinkUrl(address))) {
        dialogs_.ShowMessage(
            this, "WEB PAGE OPEN ERROR\n\nError Loading Web Browser. Default browser configured?");
    }
}

void TMainForm::About1Click() {
    OpenWebPage("/irc/");
}
void TMainForm::NorvaleSoftware1Click() {
    OpenWebPage("/");
}
void TMainForm::SoftwareDownloads1Click() {
    OpenWebPage("/store/");
}

void TMainForm::TrayIconDblClick() {
    if (isMinimized()) {
        showNormal();
    }
    show();
    raise();
    activateWindow();
}

// Both end the program through the window's usual shutdown.
void TMainForm::Close1Click() {
    close();
}
void TMainForm::Close2Click() {
    close();
}
