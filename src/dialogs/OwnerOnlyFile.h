#pragma once
// Whole-file writes of files that hold passwords: readable and writable by their owner only.

#include <QByteArray>
#include <QString>

// Replaces `path` whole with `bytes` (QSaveFile: a failed write leaves the old file). The new
// file has mode 0600 before any byte reaches it, whatever mode an older file had. On failure
// `error` gets the description.
bool SaveOwnerOnlyFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);
