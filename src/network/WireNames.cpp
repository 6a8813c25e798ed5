#include "WireNames.h"

#include "TextCodec.h"

void TWireNames::Note(const QString& name, bool windows1252) {
    if (windows1252) {
        QByteArray bytes = textcodec::EncodeWindows1252(name);
        // Plain ASCII reads the same either way; only the other names need their bytes.
        if (bytes != name.toUtf8()) {
            bytes_.insert(Key(name), new QByteArray(std::move(bytes)));
            return;
        }
    }
    if (!bytes_.isEmpty()) { // as a rule: names come in UTF-8, and none needs folding here
        bytes_.remove(Key(name));
    }
}

QString TWireNames::Key(const QString& name) const {
    return rules_ != nullptr && rules_->HasCaseMapping() ? rules_->Fold(name) : name;
}

std::string TWireNames::Bytes(const QString& name) const {
    if (const QByteArray* bytes = bytes_.isEmpty() ? nullptr : bytes_.object(Key(name))) {
        return bytes->toStdString();
    }
    return name.toStdString();
}
