#pragma once

#include <QDir>
#include <QMimeData>
#include <QSettings>
#include <windows.h>

// After windows.h, whose types they use.
#include <aclapi.h>
#include <shellapi.h>

// What a saved file and the file on the clipboard look like to this system's other programs.

// Whether the file's rights let anyone but its owner read it: an allowing entry for another
// account or group, or no list of rights at all (which lets everyone in).
inline bool OthersMayRead(const QString& path)
{
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PSECURITY_DESCRIPTOR ownerInfo = nullptr;
    if (GetNamedSecurityInfoW(QDir::toNativeSeparators(path).toStdWString().c_str(), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                              &descriptor) != ERROR_SUCCESS)
        return true;
    PSID owner = nullptr;
    GetNamedSecurityInfoW(QDir::toNativeSeparators(path).toStdWString().c_str(), SE_FILE_OBJECT,
                          OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                          &ownerInfo);
    bool others = dacl == nullptr;
    SID_IDENTIFIER_AUTHORITY creator = SECURITY_CREATOR_SID_AUTHORITY;
    PSID ownerRights = nullptr;
    AllocateAndInitializeSid(&creator, 1, SECURITY_CREATOR_OWNER_RIGHTS_RID, 0, 0, 0, 0, 0, 0, 0,
                             &ownerRights);
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace))
            continue;
        const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE)
            continue;
        const PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        const bool isOwner = EqualSid(sid, ownerRights) || (owner && EqualSid(sid, owner));
        if (!isOwner && (allowed->Mask & (FILE_READ_DATA | GENERIC_READ)))
            others = true;
    }
    FreeSid(ownerRights);
    LocalFree(descriptor);
    LocalFree(ownerInfo);
    return others;
}

// Whether the clipboard holds the file in Explorer's file-drop format, which pastes it as a copy.
inline bool ClipboardOffersFileCopy(const QMimeData*, const QString& path)
{
    if (!OpenClipboard(nullptr))
        return false;
    wchar_t name[4 * MAX_PATH] = {};
    HANDLE drop = GetClipboardData(CF_HDROP);
    const bool named = drop && DragQueryFileW(static_cast<HDROP>(drop), 0, name, 4 * MAX_PATH);
    CloseClipboard();
    return named && QString::fromWCharArray(name) == QDir::toNativeSeparators(path);
}

// Qt's own store of its dialogs' settings on this system, the registry: what an earlier program's
// Qt file dialog left there, planted, read back and cleared.
inline QSettings QtDialogSettings()
{
    return QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software\\QtProject\\OrganizationDefaults"),
                     QSettings::NativeFormat);
}

// The system's error code for a file name longer than the file system takes.
constexpr int NameTooLongError = ERROR_FILENAME_EXCED_RANGE;

// Why a check does not hold on this system, or null where it does.
// Without a window manager Wine places a window's frame itself.
constexpr const char* WindowPlacementDiffers =
    "under Wine without a window manager the first placement is Wine's";
// Windows' platform takes hover from where the real pointer is in the X server, so the simulated
// moves of the hover tests do not decide it alone.
constexpr const char* PointerIsReal =
    "hover under Wine follows the X server's real pointer, not only the test's moves";

// Why a new file's rights cannot be read back as they were set, or null. Wine keeps a file's rights
// as its POSIX mode bits, and reads an owner-only list back with read access for the group.
inline const char* FileRightsEmulated()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version")
               ? "Wine keeps file rights as mode bits and gives the group read access"
               : nullptr;
}

// Windows ships Tahoma: a window without it is a fault, not a missing package.
constexpr bool SystemShipsTahoma = true;

// The working folder a program started from the Start menu or a shortcut usually has: the root of
// the system drive, where a path without a drive leads somewhere else than under Wine's Z:.
inline void StartFromSystemDrive()
{
    wchar_t windows[MAX_PATH + 1];
    const UINT length = GetSystemWindowsDirectoryW(windows, MAX_PATH + 1);
    if (length >= 3 && length <= MAX_PATH)
        SetCurrentDirectoryW(std::wstring(windows, 3).c_str());
}

// The marks a copied password carries here, each a format and its data, as other programs read
// them: Windows' formats for content kept out of clipboard monitors, the history and the cloud.
inline QList<std::pair<QString, QByteArray>> ExpectedSecretMarks()
{
    return {{QStringLiteral("ExcludeClipboardContentFromMonitorProcessing"), QByteArray(4, '\0')},
            {QStringLiteral("CanIncludeInClipboardHistory"), QByteArray(4, '\0')},
            {QStringLiteral("CanUploadToCloudClipboard"), QByteArray(4, '\0')}};
}

// What the system's clipboard holds in `format` (null where it holds nothing in it), read as
// another program reads it; the size is the whole block's, which may be rounded up.
inline QByteArray ClipboardFormatData(const QMimeData*, const QString& format)
{
    const UINT id = RegisterClipboardFormatW(format.toStdWString().c_str());
    QByteArray bytes;
    if (!id || !OpenClipboard(nullptr))
        return bytes;
    if (HANDLE data = GetClipboardData(id)) {
        if (const void* locked = GlobalLock(data)) {
            bytes = QByteArray(static_cast<const char*>(locked),
                               static_cast<qsizetype>(GlobalSize(data)));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return bytes;
}

// Gives the file a second name (a hard link), which makes a save write it in place.
inline bool GiveSecondName(const QString& path, const QString& other)
{
    return CreateHardLinkW(QDir::toNativeSeparators(other).toStdWString().c_str(),
                           QDir::toNativeSeparators(path).toStdWString().c_str(), nullptr);
}

// The file held as another in-place save of it holds it (the lock on one byte far past its end,
// on a handle that shares the file), until Release.
class HeldByAnotherWriter
{
public:
    explicit HeldByAnotherWriter(const QString& path)
        : m_file(CreateFileW(QDir::toNativeSeparators(path).toStdWString().c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr))
    {
        OVERLAPPED at{};
        at.OffsetHigh = 0x7fffffff;
        if (m_file != INVALID_HANDLE_VALUE &&
            !LockFileEx(m_file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at))
            Release();
    }
    ~HeldByAnotherWriter() { Release(); }
    HeldByAnotherWriter(const HeldByAnotherWriter&) = delete;
    HeldByAnotherWriter& operator=(const HeldByAnotherWriter&) = delete;

    bool Held() const { return m_file != INVALID_HANDLE_VALUE; }
    void Release()
    {
        if (m_file != INVALID_HANDLE_VALUE)
            CloseHandle(m_file);
        m_file = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_file;
};
