/*
 * Forwards the run's language queries to the loaded language. Without a loaded language, the name
 * is empty and the language counts as English.
 */
#include "engine/run_state.h"

namespace engine {

std::wstring RunState::LangText(definition::LangString id) const { return language.Text(id); }

std::wstring RunState::FillLangText(definition::LangString id, const std::wstring& p1,
                                   const std::wstring& p2) const {
    return language.Text(id, p1, p2);
}

std::wstring RunState::LanguageName() const { return language.IsLoaded() ? language.Name() : L""; }

bool RunState::LanguageIsEnglish() const { return !language.IsLoaded() || language.IsEnglish(); }

}  // namespace engine
