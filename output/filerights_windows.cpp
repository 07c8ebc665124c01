#include "filerights_windows.h"

// After windows.h, whose types they use.
#include <aclapi.h>
#include <sddl.h>

namespace {

// The account the program runs as, in SDDL's S-1-5-… form; empty if the system will not say.
std::wstring UserSid()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    alignas(TOKEN_USER) unsigned char buffer[SECURITY_MAX_SID_SIZE + sizeof(TOKEN_USER)];
    DWORD size = 0;
    std::wstring sid;
    wchar_t* text = nullptr;
    if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text)) {
        sid = text;
        LocalFree(text);
    }
    CloseHandle(token);
    return sid;
}

std::wstring DaclText(PSECURITY_DESCRIPTOR descriptor)
{
    wchar_t* text = nullptr;
    std::wstring dacl;
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(
            descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
        dacl = text;
        LocalFree(text);
    }
    LocalFree(descriptor);
    return dacl;
}

} // namespace

OwnerOnly::OwnerOnly()
{
    // The user by name rather than as "owner rights", which Wine does not map onto the file's
    // mode bits.
    const std::wstring user = UserSid();
    if (user.empty())
        return;
    const std::wstring sddl = L"D:P(A;;FA;;;" + user + L")";
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                             &m_descriptor, nullptr))
        m_attributes = {sizeof m_attributes, m_descriptor, FALSE};
}

OwnerOnly::~OwnerOnly()
{
    LocalFree(m_descriptor);
}

bool TakeRightsOf(HANDLE file, const std::wstring& target)
{
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(target.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    // A null list lets everyone in; the owner-only file is never less safe than that.
    bool given = false;
    if (dacl && GetSecurityDescriptorControl(descriptor, &control, &revision)) {
        const SECURITY_INFORMATION what =
            DACL_SECURITY_INFORMATION |
            ((control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                           : UNPROTECTED_DACL_SECURITY_INFORMATION);
        given = SetSecurityInfo(file, SE_FILE_OBJECT, what, nullptr, nullptr, dacl, nullptr) ==
                ERROR_SUCCESS;
    }
    const std::wstring old = DaclText(descriptor); // frees the descriptor, and with it the list
    return given && !old.empty() && DaclOf(file) == old;
}

std::wstring DaclOf(HANDLE file)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                        nullptr, &descriptor) != ERROR_SUCCESS)
        return {};
    return DaclText(descriptor);
}

std::wstring DaclOf(const std::wstring& name)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return {};
    return DaclText(descriptor);
}
