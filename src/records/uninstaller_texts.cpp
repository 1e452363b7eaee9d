/*
 * Holds the uninstaller's built-in message sets, one per language name, and fills their
 * placeholders. UninstallerTextsFor picks a set by the language name taken from the definition
 * file, falling back to the first set. FillUninstallerText then puts the product into %1 and, for
 * the incomplete message, the log into %2. The sets are static, so the references handed out stay
 * valid for the life of the program.
 */
#include "records/uninstaller_texts.h"

#include "base/text.h"

namespace records {

namespace {

// Entry 0 must stay the English set, since UninstallerTextsFor returns it for any unmatched name.
// Names are matched trimmed and case-insensitively, so each must equal the language name the setup
// writes. Fields run language, title, confirm, removed, removedAtRestart, incomplete, and only the
// last uses %2.
constexpr UninstallerTexts kTexts[] = {
    {L"ENGLISH", L"Uninstall", L"Are you sure you want to completely remove %1 and all of its components?",
     L"%1 was successfully removed from your computer.",
     L"%1 was removed from your computer. Some of its files were in use; they will be removed when you "
     L"restart Windows.",
     L"%1 could not be removed completely. See the log for details:\r\n%2"},
    {L"CHINESE (SIMPLIFIED)", L"卸载", L"确实要完全删除 %1 及其所有组件吗？",
     L"已成功从您的计算机中删除 %1。",
     L"已从您的计算机中删除 %1。部分文件正在使用中，将在您重新启动 Windows 时删除。",
     L"无法完全删除 %1。有关详细信息，请参阅日志：\r\n%2"},
    {L"CHINESE (TRADITIONAL)", L"解除安裝", L"確定要完全移除 %1 及其所有元件嗎？",
     L"已成功從您的電腦移除 %1。",
     L"已從您的電腦移除 %1。部分檔案正在使用中，將在您重新啟動 Windows 時移除。",
     L"無法完全移除 %1。如需詳細資訊，請參閱記錄檔：\r\n%2"},
    {L"DUTCH", L"Verwijderen", L"Weet u zeker dat u %1 en alle onderdelen ervan volledig wilt verwijderen?",
     L"%1 is van uw computer verwijderd.",
     L"%1 is van uw computer verwijderd. Enkele bestanden waren in gebruik; deze worden verwijderd wanneer u "
     L"Windows opnieuw opstart.",
     L"%1 kon niet volledig worden verwijderd. Zie het logboek voor details:\r\n%2"},
    {L"FRENCH", L"Désinstallation", L"Voulez-vous vraiment supprimer complètement %1 et tous ses composants ?",
     L"%1 a été supprimé de votre ordinateur.",
     L"%1 a été supprimé de votre ordinateur. Certains de ses fichiers étaient en cours d'utilisation ; ils "
     L"seront supprimés au prochain redémarrage de Windows.",
     L"%1 n'a pas pu être supprimé entièrement. Consultez le journal pour plus de détails :\r\n%2"},
    {L"GERMAN", L"Deinstallation", L"Möchten Sie %1 und alle zugehörigen Komponenten wirklich vollständig entfernen?",
     L"%1 wurde erfolgreich von Ihrem Computer entfernt.",
     L"%1 wurde von Ihrem Computer entfernt. Einige Dateien wurden noch verwendet; sie werden beim nächsten "
     L"Neustart von Windows entfernt.",
     L"%1 konnte nicht vollständig entfernt werden. Einzelheiten stehen im Protokoll:\r\n%2"},
    {L"ITALIAN", L"Disinstallazione", L"Rimuovere completamente %1 e tutti i suoi componenti?",
     L"%1 è stato rimosso dal computer.",
     L"%1 è stato rimosso dal computer. Alcuni file erano in uso e verranno rimossi al riavvio di Windows.",
     L"Impossibile rimuovere completamente %1. Per i dettagli vedere il registro:\r\n%2"},
    {L"JAPANESE", L"アンインストール", L"%1 とそのすべてのコンポーネントを完全に削除しますか?",
     L"%1 はコンピューターから削除されました。",
     L"%1 はコンピューターから削除されました。使用中のファイルは Windows の再起動時に削除されます。",
     L"%1 を完全には削除できませんでした。詳細はログを参照してください:\r\n%2"},
    {L"KOREAN", L"제거", L"%1 및 모든 구성 요소를 완전히 제거하시겠습니까?",
     L"%1이(가) 컴퓨터에서 제거되었습니다.",
     L"%1이(가) 컴퓨터에서 제거되었습니다. 사용 중인 일부 파일은 Windows를 다시 시작할 때 제거됩니다.",
     L"%1을(를) 완전히 제거하지 못했습니다. 자세한 내용은 로그를 참조하십시오:\r\n%2"},
    {L"PORTUGUESE", L"Desinstalação", L"Tem certeza de que deseja remover completamente %1 e todos os seus componentes?",
     L"%1 foi removido do computador.",
     L"%1 foi removido do computador. Alguns arquivos estavam em uso e serão removidos quando o Windows for "
     L"reiniciado.",
     L"Não foi possível remover %1 completamente. Consulte o log para obter detalhes:\r\n%2"},
    {L"RUSSIAN", L"Удаление", L"Вы действительно хотите полностью удалить %1 и все его компоненты?",
     L"Программа %1 удалена с компьютера.",
     L"Программа %1 удалена с компьютера. Некоторые файлы использовались и будут удалены при перезапуске "
     L"Windows.",
     L"Не удалось полностью удалить %1. Подробности см. в журнале:\r\n%2"},
    {L"SPANISH", L"Desinstalación", L"¿Está seguro de que desea quitar por completo %1 y todos sus componentes?",
     L"%1 se ha quitado del equipo.",
     L"%1 se ha quitado del equipo. Algunos archivos estaban en uso y se quitarán al reiniciar Windows.",
     L"%1 no se ha podido quitar por completo. Consulte los detalles en el registro:\r\n%2"},
};

}  // namespace

// A linear search over the twelve sets. The first match wins, and the returned reference points
// into static storage.
const UninstallerTexts& UninstallerTextsFor(std::wstring_view languageName) {
    const std::wstring_view name = base::Trim(languageName);
    for (const UninstallerTexts& texts : kTexts)
        if (base::EqualsNoCase(name, texts.language)) return texts;
    // An empty or unlisted name, such as "SWEDISH", gets the English set.
    return kTexts[0];
}

// Scans once, left to right. Substituted text is never rescanned, so a product name that itself
// contains "%2" stays as it is. Example: "%1 was removed" with "App" gives "App was removed".
std::wstring FillUninstallerText(std::wstring_view text, std::wstring_view first, std::wstring_view second) {
    std::wstring out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only "%1" and "%2" are placeholders. Any other "%" sequence, and a "%" at the very end,
        // are copied unchanged.
        if (text[i] == L'%' && i + 1 < text.size() && (text[i + 1] == L'1' || text[i + 1] == L'2')) {
            out += text[i + 1] == L'1' ? first : second;
            // Skips the digit so that it is not copied after the replacement.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace records
