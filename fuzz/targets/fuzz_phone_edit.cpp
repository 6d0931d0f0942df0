// The phone field's formatting while typing: any old and new text and caret, never a
// crash; a caret inside the text stays inside it, the number typed is kept, and
// formatting what is shown again changes nothing.
#include "FuzzSupport.h"

#include "connect/Phone.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString rest = fuzzText(data + 1, size - 1);
    const qsizetype end = rest.indexOf(u'\n');
    const QString oldText = end < 0 ? QString() : rest.left(end);
    const QString newText = end < 0 ? rest : rest.mid(end + 1);
    const int caret = int(data[0] % (newText.size() + 1));
    const CorvatPhoneEdit edit = formatPhoneEdit(oldText, newText, caret);
    if (edit.caret < 0 || edit.caret > edit.text.size())
        std::abort();
    if (normalizePhone(edit.text) != normalizePhone(newText))
        std::abort();
    if (formatPhoneEdit(edit.text, edit.text, edit.caret) != edit)
        std::abort();
    return 0;
}
