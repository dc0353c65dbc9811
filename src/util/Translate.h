// The user-visible texts of the layers without Qt. They are marked where they are written,
// so that lupdate finds them, and put into the user's language by the hook the window
// program installs. Without a hook (celdara-monitor, the tests) they stay English. Records,
// logs and other data never go through it: their words are fixed so that they can be read
// back.
#pragma once

#include <string>

// Marks a text for lupdate where it is only named, not yet shown (a table of words); the
// place that shows it passes it to `translate` with the same context. The same parameter
// names as Qt's own definition, so that both may be seen in one file.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif

namespace celdara {

// Gives the translation of `text` in `context` (UTF-8), or an empty text to keep the English.
using TTranslator = std::string (*)(const char* context, const char* text);

// Installs the hook for the whole process; null removes it.
void SetTranslator(TTranslator translator);

// `text` of `context` in the user's language (UTF-8). lupdate reads the two literals of
// each call, so both must be written out where a text is shown.
std::string translate(const char* context, const char* text);

} // namespace celdara
