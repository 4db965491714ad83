#include "engine/http/Http.h"

#include <fstream>
#include <mutex>
#include <sstream>

#include <curl/curl.h>

namespace Engine::Http {

namespace {

std::mutex caMutex;
std::string caBundle;

bool ReadFile(const std::string& path, std::string& out)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream text;
    text << file.rdbuf();
    out = text.str();
    return !file.bad();
}

// The bundle this libcurl would use by itself; CAINFO_BLOB replaces it, so
// it is copied in front of the extra CA.
std::string SystemBundlePath()
{
    const auto* info = curl_version_info(CURLVERSION_NOW);
    if (info != nullptr && info->cainfo != nullptr && info->cainfo[0] != '\0')
        return info->cainfo;
    return "/etc/ssl/certs/ca-certificates.crt";
}

} // namespace

std::string Escape(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        bool unreserved = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' ||
                          u == '_' || u == '.' || u == '~';
        if (unreserved) {
            out += c;
            continue;
        }
        out += '%';
        out += hex[u >> 4];
        out += hex[u & 0x0F];
    }
    return out;
}

bool SetExtraCaFile(const std::string& path, std::string* error)
{
    if (path.empty()) {
        std::lock_guard lock(caMutex);
        caBundle.clear();
        return true;
    }
    std::string extra;
    if (!ReadFile(path, extra) || extra.find("-----BEGIN CERTIFICATE-----") == std::string::npos) {
        if (error != nullptr)
            *error = "no certificate in " + path;
        return false;
    }
    std::string system;
    // A missing system bundle leaves the extra CA alone trusted, which is
    // still verification, never less.
    ReadFile(SystemBundlePath(), system);
    std::lock_guard lock(caMutex);
    caBundle = system + "\n" + extra + "\n";
    return true;
}

std::string TrustedCaBundle()
{
    std::lock_guard lock(caMutex);
    return caBundle;
}

} // namespace Engine::Http
