#pragma once
// The main window with its settings loaded, and ways to read what the user sees of the
// conversations: the tab row, the panes, the user list and the logs on disk.

#include "MainFormFixture.h"
#include "OptionsUnit.h"
#include "PrivateFrameUnit.h"
#include "RichText.h"
#include "RoomFrameUnit.h"
#include "StatusFrameUnit.h"
#include "UserList.h"

#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <functional>

class ConversationTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        folder.Write("welcome.rtf", "{\\rtf1 Welcome\\par}");
        StartUp();
        form->Net().CurrentNickname = "me";
    }

    struct Tab {
        QString caption;
        int image;
        bool flashing;
        bool operator==(const Tab&) const = default;
    };
    friend void PrintTo(const Tab& tab, std::ostream* os) {
        *os << tab.caption.toStdString() << "/" << tab.image << (tab.flashing ? "/flashing" : "");
    }

    // The tab row, left to right, as its records say and its buttons show.
    std::vector<Tab> TabRow() const {
        std::vector<Tab> row;
        for (QAction* action : form->ToolBar->actions()) {
            auto* button = qobject_cast<QToolButton*>(form->ToolBar->widgetForAction(action));
            const TConversationTab* tab = button ? form->TabRecord(button) : nullptr;
            if (tab == nullptr || !action->isVisible()) {
                continue;
            }
            EXPECT_EQ(button->property("imageIndex").toInt(), tab->image)
                << tab->caption.toStdString();
            row.push_back({tab->caption, tab->image, tab->flashing});
        }
        return row;
    }
    QToolButton* TabButton(const QString& name) const { return form->FindConversationTab(name); }
    void Click(const QString& name) const {
        QToolButton* tab = TabButton(name);
        ASSERT_NE(tab, nullptr) << name.toStdString();
        tab->click();
    }

    QStringList RoomPane() const { return PaneLines(form->RoomFrame1->OutputArea); }
    QStringList PrivatePane() const { return PaneLines(form->PrivateFrame1->OutputArea); }
    // A pane's lines; an empty pane has none.
    static QStringList PaneLines(const QTextEdit* pane) {
        return richtext::LineCount(*pane->document()) == 0 ? QStringList()
                                                           : Lines(*pane->document());
    }
    QStringList StatusLines() const { return PaneLines(form->StatusFrame1->OutputArea); }
    QStringList UserList() const { return form->RoomFrame1->UserList->Entries(); }

    // A conversation's log on disk, read back as a pane would show it, once written.
    QStringList LogLines(const QString& name) const {
        form->Net().Conversations().FlushLogs();
        QTextDocument doc;
        const QString path = form->Net().LogStore().ConversationLogPath(name);
        if (!richtext::LoadFile(doc, path)) {
            return {"<no log>"};
        }
        return Lines(doc);
    }
    // The colours of a line's runs, in order.
    static QList<QColor> Colours(const QTextDocument& doc, int line) {
        QList<QColor> colours;
        const QTextBlock block = doc.findBlockByNumber(line);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            colours << it.fragment().charFormat().foreground().color();
        }
        return colours;
    }
    bool WaitFor(const std::function<bool()>& condition, int ms = 5000) {
        return QTest::qWaitFor(condition, ms);
    }
    // Waits, with the window's events running, until `read` gives `expected`; a failure says
    // what it gave last.
    template <typename Read, typename Value>
    ::testing::AssertionResult Soon(const Read& read, const Value& expected) {
        if (WaitFor([&] { return read() == expected; })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "got:    " << ::testing::PrintToString(read())
                                             << "\nwanted: " << ::testing::PrintToString(expected);
    }
    QColor StatusLineColour(const QString& text) const {
        const QTextDocument& doc = *form->StatusFrame1->OutputArea->document();
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            if (block.text() == text) {
                return block.begin().fragment().charFormat().foreground().color();
            }
        }
        return {};
    }
    QColor Setting(const char* key) const { return form->OptionsForm()->Settings().Colour(key); }
    void SetSwitch(const char* key, bool on) { form->OptionsForm()->Settings().SetSwitch(key, on); }
};
