#include "windowtext.h"

#include "wordtable.h"

namespace {

using enum WindowText;

constexpr WordTable<WindowText, 20> Table(
    {
        {ListStatus, "Строк: %1, символов: %2"},
        {DuplicatesRemoved, "Удалено %1 дубликатов"},
        {BatchStopped, "Генерация остановлена: %1. Паролей в списке: %2 из %3."},
        {ListLimitReached, "список паролей достиг предела в 4 ГБ"},
        {NoMemoryForNextPassword, "не хватило памяти для следующего пароля"},
        {DuplicatesKept, "Не хватило памяти, чтобы удалить дубликаты: список оставлен целиком."},
        {ListTooBigForWindow,
         "Список паролей (%1) не помещается в окне: не хватило памяти. Выберите "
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
    },
    PasswordList);

} // namespace

QString Words(WindowText text, const QStringList& values)
{
    return Table.Words(text, values);
}
