#pragma once

#include <QDir>
#include <QMimeData>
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
    if (GetNamedSecurityInfoW(QDir::toNativeSeparators(path).toStdWString().c_str(), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                              &descriptor) != ERROR_SUCCESS)
        return true;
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
        if (!EqualSid(sid, ownerRights) && (allowed->Mask & (FILE_READ_DATA | GENERIC_READ)))
            others = true;
    }
    FreeSid(ownerRights);
    LocalFree(descriptor);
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
