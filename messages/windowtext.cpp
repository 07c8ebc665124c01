#include "windowtext.h"

#include "fillin.h"

#include <array>
#include <utility>

namespace {

using enum WindowText;

constexpr std::pair<WindowText, const char*> Table[] = {
    {ListStatus, "Строк: %1, символов: %2"},
    {DuplicatesRemoved, "Удалено %1 дубликатов"},
    {BatchStopped, "Генерация остановлена: %1. Паролей в списке: %2 из %3."},
    {ListLimitReached, "список паролей достиг предела в 4 ГБ"},
    {NoMemoryForNextPassword, "не хватило памяти для следующего пароля"},
    {DuplicatesKept, "Не хватило памяти, чтобы удалить дубликаты: список оставлен целиком."},
    {ListTooBigForWindow, "Список паролей (%1) не помещается в окне: не хватило памяти. Выберите "
                          "файл, в который его сохранить."},
    {StrengthTold, "%1: %2 из %3"},
    {EntropyTip, "%1\nЭнтропия: %2 бит"},
    {TextFiles, "Текстовый документ (*.txt)"},
    {AllFiles, "Все файлы (*)"},
    {Undo, "Отменить"},
    {Redo, "Повторить"},
    {Cut, "Вырезать"},
    {Copy, "Копировать"},
    {Paste, "Вставить"},
    {Delete, "Удалить"},
    {SelectAll, "Выделить все"},
    {Cancel, "Отмена"},
    {PasswordList, "Список паролей"},
};

// The table in the enumeration's order, checked as the program is built.
constexpr bool InOrder()
{
    for (std::size_t i = 0; i < std::size(Table); ++i)
        if (static_cast<std::size_t>(Table[i].first) != i)
            return false;
    return std::size(Table) == static_cast<std::size_t>(PasswordList) + 1;
}
static_assert(InOrder(), "every window text has its words, in the enumeration's order");

} // namespace

QString Words(WindowText text, const QStringList& values)
{
    return FillIn(QString::fromUtf8(Table[static_cast<std::size_t>(text)].second), values);
}
