#include "HostSettings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

#include "ControlInput.h"
#include "ServerHosts.h"
#include "ZAssetsManager.h"

namespace {

typedef bool (*Apply)(const std::string& value, HostSettings* settings, std::string* why);

struct Setting {
    const char* flag;
    const char* variable;
    const char* valueName;
    const char* help;
    // A text setting names its field; any other has its own reader.
    std::string HostSettings::*text;
    Apply apply;
    // For a default known only at run time.
    const std::string& (*defaultValue)();
    // For a text setting whose value has a form of its own.
    bool (*check)(const std::string& value, std::string* why) = nullptr;
};

bool isDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Digits with at most one decimal point: strtod alone would also take "inf", "nan", "0x10" and "1e9".
bool applyPositiveNumber(const std::string& value, double* out, std::string* why) {
    const size_t point = value.find('.');
    const std::string digits =
        point == std::string::npos ? value : value.substr(0, point) + value.substr(point + 1);
    const double number = isDigits(digits) ? strtod(value.c_str(), nullptr) : 0;
    if (!(number > 0) || !std::isfinite(number)) {
        *why = "expects a decimal number above 0";
        return false;
    }
    *out = number;
    return true;
}

// "name" or "name:port", where a bracketed IPv6 address may stand for the name; the port 1 to 65535.
bool checkHost(const std::string& value, std::string* why) {
    // 0 when the name is missing or a bracket is not closed.
    const size_t nameEnd =
        value.compare(0, 1, "[") == 0 ? value.find(']') + 1 : std::min(value.find(':'), value.size());
    bool fits = value.empty() || nameEnd > 0;
    if (fits && nameEnd < value.size()) {
        const std::string port = value.substr(nameEnd + 1);
        fits = value[nameEnd] == ':' && isDigits(port) && port.size() <= 5 && std::stoi(port) >= 1 &&
               std::stoi(port) <= 65535;
    }
    if (!fits)
        *why = "expects HOST or HOST:PORT with a port from 1 to 65535";
    return fits;
}

bool checkControlSource(const std::string& value, std::string* why) {
    struct stat info;
    if (value != "-" && stat(value.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        *why = "expects - or a file";
        return false;
    }
    return true;
}

bool applyNonEmpty(const std::string& value, std::string* out, std::string* why) {
    if (value.empty()) {
        *why = "must not be empty";
        return false;
    }
    *out = value;
    return true;
}

const Setting kSettings[] = {
    {"--bundle", "ZELVO_BUNDLE", "DIR", "the application bundle folder (default: the current folder)",
     &HostSettings::bundle, nullptr, nullptr},
    {"--documents", "ZELVO_DOCUMENTS", "DIR",
     "the Documents folder, created when missing (default: $XDG_DATA_HOME/zelvo/Documents, else "
     "$HOME/.local/share/zelvo/Documents)",
     &HostSettings::documents, nullptr, nullptr},
    {"--resource-host", "ZELVO_RESOURCE_HOST", "HOST[:PORT]",
     "the resource server; the default name ends in .invalid and never resolves, so without this setting "
     "the update check fails and the game starts on the bundle's own resources",
     &HostSettings::resourceHost, nullptr, ZAssetsManager::getResourceHost, checkHost},
    {"--upload-host", "ZELVO_UPLOAD_HOST", "HOST[:PORT]", "the code-upload server", &HostSettings::uploadHost,
     nullptr, ServerHosts::codeUploadHost, checkHost},
    {"--login-host", "ZELVO_LOGIN_HOST", "HOST[:PORT]", "the login-verification server",
     &HostSettings::loginHost, nullptr, ServerHosts::loginHost, checkHost},
    {"--login-token", "ZELVO_LOGIN_TOKEN", "TOKEN",
     "the token the channel's login panel delivers by itself once shown (default: none, the panel waits "
     "for the login, quick and close-panel commands)",
     &HostSettings::loginToken, nullptr, nullptr},
    {"--movie-seconds", "ZELVO_MOVIE_SECONDS", "SECONDS",
     "how long every movie plays before it ends by itself (default: 5; end-movie ends it at once)", nullptr,
     [](const std::string& v, HostSettings* s, std::string* why) {
         return applyPositiveNumber(v, &s->movieSeconds, why);
     },
     nullptr},
    {"--bundle-id", "ZELVO_BUNDLE_ID", "ID", "the bundle identifier (default: com.zelvo.cardgame)",
     &HostSettings::bundleId, nullptr, nullptr},
    {"--bundle-version", "ZELVO_BUNDLE_VERSION", "VERSION", "the bundle's CFBundleVersion (default: 1.0)",
     &HostSettings::bundleVersion, nullptr, nullptr},
    {"--system-version", "ZELVO_SYSTEM_VERSION", "VERSION", "the system version (default: 6.1)",
     &HostSettings::systemVersion, nullptr, nullptr},
    {"--update-answer", "ZELVO_UPDATE_ANSWER", "ANSWER",
     "the channel update check's answer: latest (default), newer, or error:TEXT", nullptr,
     [](const std::string& v, HostSettings* s, std::string* why) {
         if (v == "latest") {
             s->updateAnswer = ChannelUpdateAnswer{ChannelUpdateAnswer::kLatest, ""};
         } else if (v == "newer") {
             s->updateAnswer = ChannelUpdateAnswer{ChannelUpdateAnswer::kNewer, ""};
         } else if (v.compare(0, 6, "error:") == 0 && v.size() > 6) {
             s->updateAnswer = ChannelUpdateAnswer{ChannelUpdateAnswer::kError, v.substr(6)};
         } else {
             *why = "expects latest, newer or error:TEXT";
             return false;
         }
         return true;
     },
     nullptr},
    {"--clock", "ZELVO_CLOCK", "MODE",
     "real (default: frames paced by the wall clock) or fast (a virtual clock, frames back to back)", nullptr,
     [](const std::string& v, HostSettings* s, std::string* why) {
         if (v == "real" || v == "fast") {
             s->clock = v == "real" ? cocos2d::CCRunLoop::kClockReal : cocos2d::CCRunLoop::kClockFast;
             return true;
         }
         *why = "expects real or fast";
         return false;
     },
     nullptr},
    {"--exit-after", "ZELVO_EXIT_AFTER", "SECONDS",
     "quit after this many seconds of real time, whatever the clock mode", nullptr,
     [](const std::string& v, HostSettings* s, std::string* why) {
         return applyPositiveNumber(v, &s->exitAfterSeconds, why);
     },
     nullptr},
    {"--exit-after-frames", "ZELVO_EXIT_AFTER_FRAMES", "N", "quit after this many frames", nullptr,
     [](const std::string& v, HostSettings* s, std::string* why) {
         char* end = nullptr;
         errno = 0;
         const unsigned long frames = strtoul(v.c_str(), &end, 10);
         if (v.empty() || v[0] == '-' || *end != '\0' || errno != 0 || frames == 0) {
             *why = "expects a whole number above 0";
             return false;
         }
         s->exitAfterFrames = frames;
         return true;
     },
     nullptr},
    {"--control", "ZELVO_CONTROL", "-|FILE", "read control commands from standard input (-) or a file",
     &HostSettings::control, nullptr, nullptr, checkControlSource},
};

std::string defaultDocuments(const std::function<const char*(const char*)>& getenv) {
    const char* data = getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/')
        return std::string(data) + "/zelvo/Documents";
    const char* home = getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        return std::string(home) + "/.local/share/zelvo/Documents";
    return "/tmp/zelvo/Documents";
}

bool apply(const Setting& setting, const std::string& value, const char* source, HostSettings* settings,
           std::string* error) {
    std::string why;
    if (setting.text != nullptr ? (setting.check == nullptr || setting.check(value, &why)) &&
                                      applyNonEmpty(value, &(settings->*setting.text), &why)
                                : setting.apply(value, settings, &why))
        return true;
    *error = std::string(source) + " " + why + ", not \"" + value + "\"";
    return false;
}

}  // namespace

HostSettingsResult parseHostSettings(int argc, const char* const* argv,
                                     const std::function<const char*(const char*)>& getenv,
                                     HostSettings* settings, std::string* error) {
    std::set<const Setting*> given;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
            return HostSettingsResult::kHelp;
        const Setting* match = nullptr;
        std::string value;
        bool hasValue = false;
        for (const Setting& setting : kSettings) {
            const size_t n = strlen(setting.flag);
            if (arg.compare(0, n, setting.flag) != 0)
                continue;
            if (arg.size() == n) {
                match = &setting;
            } else if (arg[n] == '=') {
                match = &setting;
                value = arg.substr(n + 1);
                hasValue = true;
            }
            if (match != nullptr)
                break;
        }
        if (match == nullptr) {
            *error = "unknown option " + arg + " (see --help)";
            return HostSettingsResult::kError;
        }
        if (!hasValue) {
            if (i + 1 >= argc) {
                *error = std::string(match->flag) + " needs a value";
                return HostSettingsResult::kError;
            }
            value = argv[++i];
        }
        if (!apply(*match, value, match->flag, settings, error))
            return HostSettingsResult::kError;
        given.insert(match);
    }
    // A variable counts only where no flag replaces it, so a stale one in the environment cannot stop a
    // run that says otherwise.
    for (const Setting& setting : kSettings) {
        const char* value = getenv(setting.variable);
        if (value != nullptr && given.count(&setting) == 0 &&
            !apply(setting, value, setting.variable, settings, error))
            return HostSettingsResult::kError;
    }
    if (settings->documents.empty())
        settings->documents = defaultDocuments(getenv);
    return HostSettingsResult::kRun;
}

std::string hostUsage() {
    std::string text =
        "Usage: zelvo [SETTING VALUE]...\n"
        "Runs the game shell: the update screen, then the game's scripts. Each setting may also come from\n"
        "its environment variable; the command line wins.\n\nSettings:\n";
    for (const Setting& setting : kSettings) {
        text += std::string("  ") + setting.flag + " " + setting.valueName + "  (" + setting.variable +
                ")\n      " + setting.help;
        if (setting.defaultValue != nullptr)
            text += " (default: " + setting.defaultValue() + ")";
        text += "\n";
    }
    text += "  --help\n      this text\n\n";
    text += ControlInput::usage();
    return text;
}
