// Writes the seed corpus of every fuzz target into <folder>/<target>/, made with the tests' fixtures.
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "AssetsTestSupport.h"
#include "ImageFixtures.h"
#include "LoopbackServer.h"

namespace {

std::string g_root;

void seed(const std::string& target, const std::string& bytes) {
    static std::map<std::string, int> counts;
    const std::string folder = g_root + "/" + target;
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/seed-" + std::to_string(++counts[target]), std::ios::binary) << bytes;
}

std::string bigEndian(uint32_t n, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) {
        out += static_cast<char>(n >> (8 * i));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    g_root = argv[1];
    using namespace fixtures;
    const std::string text =
        std::string("a message\0with a NUL, ", 22) + std::string(200, 'x') + "\xe4\xbd\xa0";
    const std::string member = gzip(text);

    for (const char* encoded : {"SGVsbG8sIHdvcmxkIQ==", "YWJj", "YQ", "a b+/=x", "////", "5L2g5aW9"}) {
        seed("base64", encoded);
    }

    for (uint32_t capacity :
         {0u, 1u, static_cast<uint32_t>(text.size()), static_cast<uint32_t>(text.size() + 1), 4096u}) {
        seed("gzip", bigEndian(capacity, 2) + member);
    }
    seed("gzip", bigEndian(4096, 2) + member.substr(0, member.size() - 6));
    seed("gzip", bigEndian(4096, 2) + member + member);
    seed("gzip", bigEndian(4096, 2) + gzip(""));
    seed("gzip", bigEndian(4096, 2) + ccz(text).substr(16));  // a zlib stream
    seed("gzip", bigEndian(4096, 2) + gzip(std::string(3000, 'z')));

    seed("frames", frameOf(member) + frameOf(gzip("next")));
    seed("frames", bigEndian(0, 4) + frameOf(gzip("")) + bigEndian(4, 4));
    seed("frames", frameOf(gzip(std::string(2999, 'z'))));
    seed("frames", frameOf(member.substr(0, member.size() - 6)));
    seed("frames", bigEndian(102400, 4) + member);
    seed("frames", bigEndian(102401, 4));
    // Frames at the reader's limit of 102,400 bytes, whole, one byte over, and with a member cut short.
    const std::string largest = frameOf(gzipMember(noise(60000), 102400 - 4));
    seed("frames", largest + frameOf(gzip("next")));
    seed("frames", frameOf(gzipMember(noise(60000), 102400 - 3)));
    seed("frames", frameOf(gzipMember(noise(60000), 102400 + 4).substr(0, 102400 - 4)));

    seed("text-package", member);
    seed("text-package", member.substr(0, member.size() / 2));
    seed("text-package", member.substr(0, member.size() - 8));
    seed("text-package", member.substr(0, member.size() - 4));
    seed("text-package", member + member);
    seed("text-package", gzip(""));
    seed("text-package", gzip(std::string(600, 'z')));
    seed("text-package", "{\"plain\":\"text\"}");

    for (const char* name : {"t.json.gz", "a.zip?v=3&x=\"1\"", "it's", "a\\b", "');evil();('", "l1\nl2\rl3",
                             "\x01\x1f\x7f\x80\xff",
                             "a\xE2\x80\xA8"
                             "b\xE2\x80\xA9",
                             "\xE2\x80", "\\x41\\u0041"}) {
        seed("script-escaping", name);
    }

    const std::vector<unsigned char> pixels = pattern(4, 3);
    const std::string pvr = pvrV2(4, 3, 0x12, std::string(pixels.begin(), pixels.end()));
    seed("zip-readers", std::string(1, 0) + gzip(pvr));
    seed("zip-readers", std::string(1, 1) + ccz(pvr));
    seed("zip-readers", std::string(1, 1) + ccz(pvr, "CCZp", 0));
    seed("zip-readers", std::string(1, 2) + scrambleSprite(ccz(pvr)));
    seed("zip-readers", std::string(1, 3) + pvr);
    seed("zip-readers", std::string(1, 3) + pvrV3(4, 4, kPVRv3RGB565, 1, std::string(32, 'p'), "meta"));
    seed("zip-readers", std::string(1, 3) + pvrV3(8, 8, 2, 1, std::string(32, 'p')));

    for (char way : {0, 1, 3}) {
        const std::string prefix(1, way);
        seed("images", prefix + encodePng(4, 3, pixels));
        seed("images", prefix + encodeJpeg(4, 3, pixels));
        seed("images", prefix + encodeWebp(4, 3, pixels));
    }
    seed("images", std::string(1, 0) + encodeGrayPng(2, 2, {0, 64, 128, 255}));

    // FuzzedDataProvider's strings end at a backslash followed by any other byte.
    seed("version-chain", "1.0\\x1.1\\x1.2\\x1.2\\x");
    seed("version-chain", "1.0\n\\x1.1\r\n\\x<html>\\x");
    seed("version-chain", "1.0\\x1.1\\x1.0\\x");
    seed("version-chain", "1.0\\x\\x");

    seed("query-text",
         std::string("\x03\x02\x05\"\\\n\x01\x02\x03\x04\x00\x7f", 12) + std::string(64, '\x41'));
    seed("query-text", std::string(96, '\x02'));
    seed("query-text", std::string(96, '\xfe'));

    for (const char* line : {"tap 480 320", "press", "", "key back", "wait-for  main.js  of package",
                             "# a note", "status extra", "tap 1e39 -0x10", "\tquit\r"}) {
        seed("control", line);
    }
    using assets_test::ZipEntry;
    seed("unzip",
         assets_test::makeZip(
             {{"version.zelvo", "1.2\n"}, {"main.js", "cc.log('1.2');"}, {"res/", ""}, {"res/a.txt", text}}));
    seed("unzip", assets_test::makeZip({{"../outside.txt", "escape"}, {"a.txt", "x"}}));
    seed("unzip", assets_test::makeZip({{"link", "/etc/passwd", ZipEntry::kSymlink}}));
    seed("unzip", assets_test::makeZip({{"broken.txt", std::string(4000, 'b'), ZipEntry::kBrokenDeflate}}));
    seed("unzip", assets_test::makeZip({}));
    seed("unzip", assets_test::makeZip({{"version.zelvo", "1.3"},
                                        {"a.txt", "new"},
                                        {"new/dir/f.txt", "added"},
                                        {"a/b/c.txt", "new"},
                                        {"x.bin", std::string(4000, 'x'), ZipEntry::kBrokenDeflate}}));
    seed("unzip", assets_test::makeZip({{"res/a.png", "new"}, {".zelvo-journal/changes", "fa.txt"}}));
    const std::string frames =
        "<key>a.png</key><dict><key>frame</key><string>{{1,2},{3,4}}</string>"
        "<key>rotated</key><true/><key>offset</key><string>{0,-1}</string></dict>";
    for (const char* format : {"0", "1", "2", "3"}) {
        seed("sprite-sheet",
             "<plist><dict><key>frames</key><dict>" + frames +
                 "</dict><key>metadata</key><dict><key>format</key><integer>" + format +
                 "</integer><key>textureFileName</key><string>a.png</string></dict></dict></plist>");
    }
    seed("sprite-sheet",
         "<plist><dict><key>frames</key><dict><key>b.png</key><dict><key>x</key><integer>1"
         "</integer><key>y</key><real>2.5</real><key>width</key><integer>3</integer><key>height"
         "</key><integer>4</integer></dict></dict></dict></plist>");
    seed("sprite-sheet",
         "<plist><dict><key>frames</key><dict><key>c.png</key><dict><key>textureRect</key>"
         "<string>{{0,0},{8,8}}</string><key>aliases</key><array><string>d.png</string></array>"
         "</dict></dict><key>metadata</key><dict><key>format</key><integer>3</integer></dict>"
         "</dict></plist>");
    return 0;
}
