// Status output, alert sounds, web links and the ways to end the program.
#include "MainUnit.h"

#include "Desktop.h"
#include "Dialogs.h"
#include "Links.h"
#include "PaneParts.h"
#include "RichText.h"
#include "SoundPlayer.h"
#include "StatusFrameUnit.h"

#include <QTextEdit>
#include <QUrl>
#include <array>
#include <exception>

#ifndef NORVALE_WEB_SITE
#error "NORVALE_WEB_SITE must name the site of the Help menu"
#endif

namespace {

// Desktop sound events by number.
constexpr std::array<const char*, 5> kSoundNames = {
    "dialog-information", "dialog-warning", "dialog-error", "dialog-question", "button-pressed"};

} // namespace

void TMainForm::AddStatusMessage(const QString& line) {
    AddStatusLine(line, "ColRemoteStatus", "AddStatusMessage");
}

void TMainForm::AddStatusNotice(const QString& line) {
    AddStatusLine(line, "ColLocalStatus", "AddStatusNotice");
}

void TMainForm::AddStatusLine(const QString& line, const QString& colourKey,
                              const char* operation) {
    QTextEdit* output = StatusFrame1->OutputArea;
    try {
        QTextDocument& doc = *output->document();
        // The colour setting is read now: a changed setting applies from the next line on.
        // A line break inside the text starts a new line of the view.
        const QColor colour = SettingColour(colourKey);
        // The server's lines have their formatting codes read; the program's own (in the local
        // status colour) name rooms and people exactly as they are.
        const bool fromServer = colourKey == QLatin1String("ColRemoteStatus");
        const bool strip = SettingOn(QStringLiteral("StripColCodesChk"));
        for (const QString& part : line.split(QLatin1Char('\n'))) {
            TWaitingLines::Line statusLine{fromServer ? richtext::CodedPieces(part, colour, strip)
                                                      : QList<richtext::Piece>{{part, colour}},
                                           operation,
                                           {},
                                           line};
            if (drainingEvents_) {
                statusLines_.Add(doc, std::move(statusLine)); // shown with the slice's others
            } else {
                statusLines_.AddNow(doc, statusLine);
            }
        }
    } catch (const std::exception& e) {
        AppendErrorLog(QString(operation) + " Exception. Type: " + QString::fromUtf8(e.what()) +
                       "\nMessage: " + line);
    } catch (...) {
        AppendErrorLog(QString(operation) + " Exception. Type: unknown failure\nMessage: " + line);
    }
    if (!drainingEvents_) {
        panes::ShowNewestLine(output);
    }
}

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
