#pragma once
// The main window on a temporary program folder, with scripted dialogs, a recording sound player
// and a recording desktop.

#include "MainUnit.h"
#include "QtPrinting.h"
#include "RecordingDesktop.h"
#include "RecordingSoundPlayer.h"
#include "ScriptedDialogs.h"
#include "TempProgramFolder.h"

#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <memory>

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.Write("ERRORLOG.TXT", {});
        form = std::make_unique<TMainForm>(folder.Path(), dialogs, sounds, desktop);
    }
    void StartUp() {
        form->CreateDialogs();
        form->show();
    }
    QStringList ErrorLogMessages() const {
        QStringList messages;
        for (const QString& line : QString::fromUtf8(folder.Read("ERRORLOG.TXT")).split('\n')) {
            // An entry's first line carries the date and time; its further lines do not.
            const qsizetype gap = line.indexOf("  ");
            if (!line.isEmpty()) {
                messages << (gap >= 0 ? line.mid(gap + 2) : line);
            }
        }
        return messages;
    }
    static QStringList Lines(const QTextDocument& doc) {
        QStringList lines;
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            lines << block.text();
        }
        return lines;
    }

    testsupport::TempProgramFolder folder;
    testsupport::ScriptedDialogs dialogs;
    testsupport::RecordingSoundPlayer sounds;
    testsupport::RecordingDesktop desktop;
    std::unique_ptr<TMainForm> form;
};
