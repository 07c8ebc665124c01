#pragma once

#include <cerrno>
#include <QFile>
#include <QMimeData>
#include <QSettings>
#include <QUrl>

// What a saved file and the file on the clipboard look like to this system's other programs.

// Whether anyone but the owner may read the file.
inline bool OthersMayRead(const QString& path)
{
    return QFile(path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup);
}

// Whether the clipboard offers the file itself in the form file managers paste as a copy (GNOME's
// and the GTK-based ones' own format, beside the URL list).
inline bool ClipboardOffersFileCopy(const QMimeData* data, const QString& path)
{
    return data->data(QStringLiteral("x-special/gnome-copied-files")) ==
           "copy\n" + QUrl::fromLocalFile(path).toEncoded();
}

// Qt's own store of its dialogs' settings on this system, a file in the configuration folder: what
// a run of Qt's file dialog leaves there, planted, read back and cleared.
inline QSettings QtDialogSettings()
{
    return QSettings(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/QtProject.conf"),
                     QSettings::IniFormat);
}

// The system's error code for a file name longer than the file system takes.
constexpr int NameTooLongError = ENAMETOOLONG;

// Why a check does not hold on this system, or null where it does.
constexpr const char* WindowPlacementDiffers = nullptr;
constexpr const char* PointerIsReal = nullptr;

// Why a new file's rights cannot be read back as they were set, or null.
inline const char* FileRightsEmulated()
{
    return nullptr;
}

// Tahoma is no part of a POSIX system: without Wine's fonts package the checks of pixel sizes have
// nothing to measure.
constexpr bool SystemShipsTahoma = false;

// The program starts from wherever it is started; nothing here depends on it.
inline void StartFromSystemDrive() {}

// The marks a copied password carries here, each a format and its data, as other programs read
// them.
inline QList<std::pair<QString, QByteArray>> ExpectedSecretMarks()
{
    return {{QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret")}};
}

// What the clipboard holds in `format` (null where it holds nothing in it): in-process, Qt's
// clipboard is the desktop's.
inline QByteArray ClipboardFormatData(const QMimeData* data, const QString& format)
{
    return data && data->hasFormat(format) ? data->data(format) : QByteArray();
}
