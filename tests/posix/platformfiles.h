#pragma once

#include <cerrno>
#include <QFile>
#include <QMimeData>
#include <QSettings>
#include <QUrl>
#include <sys/file.h>
#include <unistd.h>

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

// Gives the file a second name (a hard link), which makes a save write it in place.
inline bool GiveSecondName(const QString& path, const QString& other)
{
    return ::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()) == 0;
}

// The file held as another program's in-place save holds it (flock's lock on a file of its own),
// until Release.
class HeldByAnotherWriter
{
public:
    explicit HeldByAnotherWriter(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0)
            Release();
    }
    ~HeldByAnotherWriter() { Release(); }
    HeldByAnotherWriter(const HeldByAnotherWriter&) = delete;
    HeldByAnotherWriter& operator=(const HeldByAnotherWriter&) = delete;

    bool Held() const { return m_fd >= 0; }
    void Release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};
