// Command line of the plot tool.
#include "PlotCommandLine.h"

#include "kovraVersion.h"

namespace {

// Qt's own options, which QApplication takes out of the command line: those
// that take the next argument as their value ("-platform xcb", also written
// "-platform=xcb" or with two dashes), and flags.
const char* const QT_VALUED[] = {"platform",        "platformpluginpath",
                                 "platformtheme",   "plugin",
                                 "qwindowgeometry", "qwindowicon",
                                 "qwindowtitle",    "style",
                                 "stylesheet",      "session",
                                 "display",         "geometry"};
// These take no value; written with "=" they are not Qt's and go on to be checked as the plot
// tool's.
const char* const QT_FLAGS[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// 0 for no option of Qt's, 1 for one standing alone, 2 for one taking the
// next argument.
int qtOptionLength(const std::string& arg)
{
    // Arguments not starting with '-', and a lone "-", are no options.
    if (arg.size() < 2 || arg[0] != '-') {
        return 0;
    }
    // One or two dashes are taken alike, so "--style" is "-style".
    std::string name = arg.substr(arg[1] == '-' ? 2 : 1);
    const size_t equals = name.find('=');
    const bool valued = equals != std::string::npos;
    name = name.substr(0, equals);
    for (const char* option : QT_VALUED) {
        if (name == option) {
            // "-style=fusion" carries its value within the one argument (length 1); "-style
            // fusion" takes two.
            return valued ? 1 : 2;
        }
    }
    for (const char* option : QT_FLAGS) {
        if (name == option && !valued) {
            return 1;
        }
    }
    // qmljsdebugger counts only in its "=" form.
    return name == "qmljsdebugger" && valued ? 1 : 0;
}

}  // namespace

PlotCommand PlotCommandLine_parse(const std::vector<std::string>& args, bool withQtOptions)
{
    PlotCommand command;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Qt's options are passed over before any check of the plot tool's own, so "-style" is
        // never refused as unknown; without withQtOptions it is refused like any other unknown
        // option.
        if (const int length = withQtOptions ? qtOptionLength(arg) : 0) {
            // A valued Qt option at the end of the line has no value to take and is refused like
            // -kovra or -title without one.
            if (length == 2 && i + 1 >= args.size()) {
                command.action = PlotAction::REFUSE;
                command.error = arg + " needs a value";
                return command;
            }
            // Length 2 skips the value as well: i moves one further and the loop's step passes it.
            i += static_cast<size_t>(length - 1);
            continue;
        }
        // Help and version answer at once and leave later arguments unread, while an earlier
        // refusal wins: "-x --help" is refused.
        if (arg == "--help" || arg == "-h") {
            command.action = PlotAction::HELP;
            return command;
        }
        if (arg == "--version") {
            command.action = PlotAction::VERSION;
            return command;
        }
        if (arg == "-kovra" || arg == "-title") {
            if (i + 1 >= args.size()) {
                command.action = PlotAction::REFUSE;
                command.error = arg + " needs a value";
                return command;
            }
            (arg == "-kovra" ? command.list : command.title) = args[++i];
        } else if (arg.size() > 1 && arg.front() == '-') {
            // Any other argument of a dash and more is unknown; a lone "-" is taken as a file
            // name.
            command.action = PlotAction::REFUSE;
            command.error = "unknown option '" + arg + "'";
            return command;
        } else {
            command.files.push_back(arg);
        }
    }
    return command;
}

std::vector<bool> PlotCommandLine_ownOptions(const std::vector<std::string>& args)
{
    std::vector<bool> own(args.size(), false);
    // The loop stops one short of the end, so a trailing "-kovra" or "-title" without a value
    // stays unmarked and is refused by PlotCommandLine_parse.
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "-kovra" || args[i] == "-title") {
            own[i] = own[i + 1] = true;
            // The value is stepped over, as the parser does, so "-title -kovra" marks "-kovra" as
            // the title and not as an option.
            ++i;
        }
    }
    return own;
}

const char* PlotCommandLine_usage()
{
    return "usage: kovraplot [-kovra PLOTLIST] [-title TITLE] [RESULTFILE ...]\n"
           "       kovraplot --help | -h | --version\n"
           "  -kovra PLOTLIST  open a tab for each result file the plot list names\n"
           "                   (one path a line, as simulplot.txt of a run)\n"
           "  -title TITLE     show TITLE in the window title (the device file)\n"
           "  RESULTFILE       open a tab for the result file (simulout_jv.txt, ...)\n"
           "  -h, --help       print this help and exit\n"
           "  --version        print the version and exit\n"
           "Result files of more than 32 MB or 200000 rows are refused.\n";
}

std::string PlotCommandLine_version()
{
    return std::string("kovraplot ") + KOVRA_VERSION_TEXT + "\n";
}
