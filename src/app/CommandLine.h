#pragma once

#include <QProcessEnvironment>
#include <QStringList>

namespace app {

// What the command line asks for. An argument that begins with "/AUTOSTART" or "/AS" in ASCII
// letters of either case ("/autostart", "/as", "/ASK") runs one unattended unloading with the
// stored settings; the program's own path, a path that holds "/as" ("/tmp/assets") and a word with
// "/AS" inside ("x/AS") are no switch. "--configure-demo <sandbox folder> <unload folder>" points
// the settings store at a sandbox and ends; its two folders are no switches, and without them it
// says what it expects. "--help" and "--version" print and end. Any other argument is one the
// program does not know: it is refused before anything else happens, so that a mistyped switch of
// a scheduled run is seen at once rather than starting the window and waiting for a person.
struct CommandLine
{
    bool autostart = false;
    bool version = false;
    bool help = false;
    // The first argument the program does not know; empty when there is none.
    QString unknown;
    bool configureDemo = false;
    bool demoFoldersMissing = false; // "--configure-demo" without both folders after it
    QString demoSandbox;
    QString demoFolder;
    // The arguments after the program's own path, joined by blanks, as the main window reads them.
    QString text;

    // Where the program draws: on the screen the environment names, off screen by itself (an
    // unattended run or the demo's set-up, which show nothing to anyone), or nowhere: a window
    // without a screen, which the toolkit would end with an abort.
    enum class Screen
    {
        Own,
        Offscreen,
        Missing
    };

    static constexpr char16_t kConfigureDemoUsage[] =
        u"--configure-demo ожидает два аргумента: <папка песочницы> <папка выгрузки>";

    static constexpr char16_t kUsage[] =
        u"Использование: N7_Fetchling [/AUTOSTART | --configure-demo <папка песочницы> <папка выгрузки> | --version | "
        u"--help]\n"
        u"  без ключей             окно программы над сохранёнными настройками\n"
        u"  /AUTOSTART или /AS     одна выгрузка без участия человека по сохранённым настройкам\n"
        u"                         (ключ: аргумент, начинающийся с /AUTOSTART или /AS, в любом регистре)\n"
        u"  --configure-demo <папка песочницы> <папка выгрузки>\n"
        u"                         направить хранилище настроек на песочницу и выйти\n"
        u"  --version              версия программы\n"
        u"  --help                 эта справка\n"
        u"Коды выхода выгрузки без участия человека:\n"
        u"  0 выгрузка выполнена полностью\n"
        u"  1 выгрузка не начата (авторизация, папка, дерево, период, неизвестный аргумент)\n"
        u"  2 выгрузка прервана: сбоем или сигналом SIGTERM / SIGINT / SIGHUP\n"
        u"  3 выгрузка закончена, но часть запросов списков или скачиваний не удалась\n"
        u"  4 выгрузка закончена, но протокол или дата окончания не записаны\n"
        u"Переменная окружения N7_REGISTRY_DIR: папка хранилища настроек\n"
        u"  (без неё ~/.config/N7_Fetchling/registry).";
    static constexpr char16_t kUnknownArgument[] = u"Неизвестный аргумент: ";
    static constexpr char16_t kNoScreen[] =
        u"Программа не запущена: окну программы нужен экран, а переменные окружения DISPLAY и WAYLAND_DISPLAY "
        u"не заданы.\n"
        u"Без экрана выгрузку по сохранённым настройкам выполняет запуск без участия человека: "
        u"N7_Fetchling /AUTOSTART";

    static CommandLine parse(const QStringList& arguments);
    // The usage and the argument not known, for standard error.
    QString refusal() const;
    Screen screenIn(const QProcessEnvironment& environment) const;
};

} // namespace app
