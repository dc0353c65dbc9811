#include "util/Translate.h"

#include <atomic>

namespace celdara {

namespace {
// Set once at start-up by the window; read from any thread that forms a message.
std::atomic<TTranslator> hook{nullptr};
} // namespace

void SetTranslator(TTranslator translator) { hook.store(translator); }

std::string translate(const char* context, const char* text) {
    if (text == nullptr)
        return {};
    const TTranslator translator = hook.load();
    std::string translated = translator != nullptr ? translator(context, text) : std::string();
    return translated.empty() ? std::string(text) : translated;
}

} // namespace celdara
