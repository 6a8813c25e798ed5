// The record of names a server sent in Windows-1252, without any window.
#include "WireNames.h"
#include "QtPrinting.h"
#include "TextCodec.h"

#include <gtest/gtest.h>

namespace {

// A name as the window receives it: the bytes decoded, and whether they were not UTF-8.
void Arrive(TWireNames& names, const std::string& bytes) {
    bool windows1252 = false;
    const QString name = textcodec::DecodeWireText(bytes, &windows1252);
    names.Note(name, windows1252);
}

TEST(WireNames, ANameGoesBackInTheBytesItCameIn) {
    TWireNames names;
    Arrive(names, "#caf\xE9");
    Arrive(names, "J\xF6rg\x80\x81"); // the euro sign and an unassigned code
    Arrive(names, "#plain");
    const QString cafe = QString::fromUtf8("#caf\xC3\xA9");
    EXPECT_EQ(names.Bytes(cafe), "#caf\xE9");
    EXPECT_EQ(names.Bytes(textcodec::DecodeWireText(std::string("J\xF6rg\x80\x81"))),
              "J\xF6rg\x80\x81");
    EXPECT_EQ(names.Bytes("#plain"), "#plain");
    EXPECT_EQ(names.Size(), 2); // plain ASCII needs no record
    // A name never received goes out in UTF-8.
    EXPECT_EQ(names.Bytes(QString::fromUtf8("M\xC3\xBCller")), "M\xC3\xBCller");

    // The same text later in UTF-8 is what the server now means by it.
    Arrive(names, "#caf\xC3\xA9");
    EXPECT_EQ(names.Bytes(cafe), "#caf\xC3\xA9");
    names.Clear();
    EXPECT_EQ(names.Size(), 0);
    EXPECT_EQ(names.Bytes(textcodec::DecodeWireText(std::string("J\xF6rg\x80\x81"))),
              textcodec::DecodeWireText(std::string("J\xF6rg\x80\x81")).toStdString());
}

TEST(WireNames, TheRecordKeepsTheNamesUsedLatestWithinItsBound) {
    TWireNames names;
    const auto bytesOf = [](int i) { return "n" + std::to_string(i) + "\xE9"; };
    const auto nameOf = [&](int i) { return textcodec::DecodeWireText(bytesOf(i)); };
    for (int i = 0; i < TWireNames::kMostNames; ++i) {
        Arrive(names, bytesOf(i));
    }
    EXPECT_EQ(names.Bytes(nameOf(0)), bytesOf(0)); // used again: now the latest
    Arrive(names, bytesOf(TWireNames::kMostNames));
    EXPECT_EQ(names.Size(), TWireNames::kMostNames);
    EXPECT_EQ(names.Bytes(nameOf(0)), bytesOf(0));
    EXPECT_EQ(names.Bytes(nameOf(1)), nameOf(1).toStdString()); // the one used longest ago
    EXPECT_EQ(names.Bytes(nameOf(TWireNames::kMostNames)), bytesOf(TWireNames::kMostNames));
}

} // namespace
