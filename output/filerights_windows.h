#pragma once

#include <string>
#include <windows.h>

// Who may read a file of passwords on Windows: what a new one is given, and how another file's
// rights are carried over and read back.

// Readable and writable by its owner only, as a new file of passwords should be.
class OwnerOnly
{
public:
    OwnerOnly();
    ~OwnerOnly();
    OwnerOnly(const OwnerOnly&) = delete;
    OwnerOnly& operator=(const OwnerOnly&) = delete;

    // Null where the system could not make the descriptor: the folder's rights apply.
    SECURITY_ATTRIBUTES* Attributes() { return m_descriptor ? &m_attributes : nullptr; }

private:
    PSECURITY_DESCRIPTOR m_descriptor = nullptr;
    SECURITY_ATTRIBUTES m_attributes{};
};

// Gives `file`, made its owner's only, the rights `target` has: who could read the old list reads
// this one, and nobody else. Inherited entries come from the folder again, as they did for the
// old file. Where the old rights cannot be read or given, the file stays its owner's only.
void TakeRightsOf(HANDLE file, const std::wstring& target);

// Who may do what to a file, as SDDL's D:… text; empty where it cannot be read.
std::wstring DaclOf(HANDLE file);
std::wstring DaclOf(const std::wstring& name);
