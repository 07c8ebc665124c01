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
// this one. Inherited entries come from the folder again, as they did for the old file. True
// when the file now lets in exactly whom `target` does; false when the rights could not be read
// or given, or came out otherwise (a folder whose inheritable entries changed since `target` was
// made, a list that reads back as inheriting though it did not): the caller then makes the file
// again, its owner's only, since a file's rights may be hard to narrow once given (Wine keeps
// them as a file mode, whose group bits no list shows).
[[nodiscard]] bool TakeRightsOf(HANDLE file, const std::wstring& target);

// Who may do what to a file, as SDDL's D:… text; empty where it cannot be read.
std::wstring DaclOf(HANDLE file);
std::wstring DaclOf(const std::wstring& name);
