#include "textfile.h"

#include "failure.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString WithoutFinalStop(QString reason)
{
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return reason;
}

[[noreturn]] void CannotCreate(const QString& path, const QString& reason)
{
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    throw Failure(QStringLiteral("Cannot create file \"%1\". %2")
                      .arg(QDir::toNativeSeparators(fullPath), WithoutFinalStop(reason))
                      .toStdString());
}

} // namespace

void SaveTextFile(const QString& path, std::string_view bytes)
{
    SaveTextFile(path, [bytes](const TextSink& sink) { sink(bytes); });
}

void SaveTextFile(const QString& path, const std::function<void(const TextSink&)>& produce)
{
    const bool isNew = !QFileInfo::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        CannotCreate(path, file.errorString());
    if (isNew && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        CannotCreate(path, file.errorString());

    produce([&file](std::string_view bytes) {
        const char* data = bytes.data();
        qint64 left = static_cast<qint64>(bytes.size());
        while (left > 0) {
            const qint64 written = file.write(data, left);
            if (written <= 0) {
                file.cancelWriting();
                throw Failure("Stream write error");
            }
            data += written;
            left -= written;
        }
    });
    if (!file.commit())
        throw Failure("Stream write error");
}
