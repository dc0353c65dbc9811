#include "app/Translations.h"

#include "util/Translate.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>
#include <vector>

namespace celdara {

namespace {

// The hook of the layers without Qt: their texts are in the window's translation files.
std::string TranslateWithQt(const char* context, const char* text) {
    return QCoreApplication::translate(context, text).toStdString();
}

} // namespace

int InstallTranslations(const QLocale& locale) {
    // Kept for the life of the process: an installed translator must outlive its use.
    static std::vector<std::unique_ptr<QTranslator>> installed;
    for (const auto& translator : installed)
        QCoreApplication::removeTranslator(translator.get());
    installed.clear();

    const struct {
        const char* name;
        QString folder;
    } sources[] = {
        {"celdara", QStringLiteral(":/i18n")},
        {"terminal", QStringLiteral(":/i18n")},
        {"qtbase", QLibraryInfo::path(QLibraryInfo::TranslationsPath)},
    };
    for (const auto& source : sources) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(locale, source.name, "_", source.folder) &&
            QCoreApplication::installTranslator(translator.get()))
            installed.push_back(std::move(translator));
    }
    SetTranslator(&TranslateWithQt);
    return static_cast<int>(installed.size());
}

} // namespace celdara
