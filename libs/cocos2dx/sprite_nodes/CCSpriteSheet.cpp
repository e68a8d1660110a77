#include "sprite_nodes/CCSpriteSheet.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <tinyxml2.h>

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace cocos2d {

namespace {

bool named(const XMLElement* element, const char* name) {
    return element != nullptr && strcmp(element->Name(), name) == 0;
}

const char* textOf(const XMLElement* element) {
    const char* text = element->GetText();
    return text != nullptr ? text : "";
}

// The value that follows <key>key</key> in a <dict>, or null.
const XMLElement* lookUp(const XMLElement* dict, const char* key) {
    for (const XMLElement* child = dict->FirstChildElement("key"); child != nullptr;
         child = child->NextSiblingElement("key")) {
        if (strcmp(textOf(child), key) == 0)
            return child->NextSiblingElement();
    }
    return nullptr;
}

// Reads one list; the first failure's reason stays.
class Reader {
public:
    bool fail(const std::string& reason) {
        if (m_reason.empty())
            m_reason = reason;
        return false;
    }
    const std::string& reason() const { return m_reason; }

    bool number(const char* text, const char* key, double* out) {
        char* end = nullptr;
        const double value = strtod(text, &end);
        // Frames keep floats: a number beyond their range is no number here.
        if (end == text || *end != '\0' || !(std::fabs(value) <= FLT_MAX))
            return fail(std::string("\"") + key + "\" is no number");
        *out = value;
        return true;
    }

    // An <integer>, <real> or numeric <string>; `out` stays as it is when the key is absent, unless the
    // key is needed.
    bool numberAt(const XMLElement* dict, const char* key, bool needed, float* out) {
        const XMLElement* value = lookUp(dict, key);
        if (value == nullptr)
            return !needed || fail(std::string("no \"") + key + "\"");
        if (!named(value, "integer") && !named(value, "real") && !named(value, "string"))
            return fail(std::string("\"") + key + "\" is no number");
        double number = 0;
        if (!this->number(textOf(value), key, &number))
            return false;
        *out = static_cast<float>(number);
        return true;
    }

    bool flagAt(const XMLElement* dict, const char* key, bool* out) {
        const XMLElement* value = lookUp(dict, key);
        *out = named(value, "true");
        return value == nullptr || *out || named(value, "false") ||
               fail(std::string("\"") + key + "\" is neither true nor false");
    }

    // The numbers of a text such as "{{1,2},{3,4}}" or "{1,2}": exactly `count` of them; none when the
    // key is absent and not needed.
    bool numbersAt(const XMLElement* dict, const char* key, bool needed, size_t count,
                   std::vector<float>* out) {
        out->clear();
        const XMLElement* value = lookUp(dict, key);
        if (value == nullptr)
            return !needed || fail(std::string("no \"") + key + "\"");
        const std::string wrong =
            std::string("\"") + key + "\" is no text of " + std::to_string(count) + " numbers";
        if (!named(value, "string"))
            return fail(wrong);
        std::string part;
        for (const char* c = textOf(value);; ++c) {
            if (*c != '{' && *c != '}' && *c != ',' && *c != '\0') {
                if (*c != ' ')
                    part += *c;
                continue;
            }
            double number = 0;
            if (!part.empty()) {
                if (!this->number(part.c_str(), key, &number))
                    return false;
                out->push_back(static_cast<float>(number));
            }
            part.clear();
            if (*c == '\0')
                break;
        }
        return out->size() == count || fail(wrong);
    }

    bool rectAt(const XMLElement* dict, const char* key, CCRect* out) {
        std::vector<float> n;
        if (!numbersAt(dict, key, true, 4, &n))
            return false;
        *out = CCRect(n[0], n[1], n[2], n[3]);
        return true;
    }

    // A "{x,y}" point or "{w,h}" size; `out` stays as it is when the key is absent.
    template <class Pair>
    bool pairAt(const XMLElement* dict, const char* key, Pair* out) {
        std::vector<float> n;
        if (!numbersAt(dict, key, false, 2, &n))
            return false;
        if (!n.empty())
            *out = Pair(n[0], n[1]);
        return true;
    }

    bool frame(const char* name, const XMLElement* dict, int format, CCSpriteSheetFrame* out) {
        if (!named(dict, "dict"))
            return fail(std::string("frame \"") + name + "\" is no dictionary");
        out->name = name;
        CCRect& rect = out->rect;
        bool ok = true;
        switch (format) {
            case 0:
                ok = numberAt(dict, "x", true, &rect.origin.x) && numberAt(dict, "y", true, &rect.origin.y) &&
                     numberAt(dict, "width", true, &rect.size.width) &&
                     numberAt(dict, "height", true, &rect.size.height) &&
                     numberAt(dict, "offsetX", false, &out->offset.x) &&
                     numberAt(dict, "offsetY", false, &out->offset.y);
                out->originalSize = rect.size;
                ok = ok && numberAt(dict, "originalWidth", false, &out->originalSize.width) &&
                     numberAt(dict, "originalHeight", false, &out->originalSize.height);
                // Some tools write the original size negative.
                out->originalSize =
                    CCSize(std::fabs(out->originalSize.width), std::fabs(out->originalSize.height));
                break;
            case 1:
            case 2:
                ok = rectAt(dict, "frame", &rect) &&
                     (format == 1 || flagAt(dict, "rotated", &out->rotated)) &&
                     pairAt(dict, "offset", &out->offset);
                out->originalSize = rect.size;
                ok = ok && pairAt(dict, "sourceSize", &out->originalSize);
                break;
            default:
                // The sprite's size is the part of textureRect that holds it.
                ok = rectAt(dict, "textureRect", &rect) && pairAt(dict, "spriteSize", &rect.size) &&
                     flagAt(dict, "textureRotated", &out->rotated) &&
                     pairAt(dict, "spriteOffset", &out->offset);
                out->originalSize = rect.size;
                ok = ok && pairAt(dict, "spriteSourceSize", &out->originalSize);
                break;
        }
        if (ok && (rect.size.width < 0 || rect.size.height < 0))
            return fail(std::string("frame \"") + name + "\" has a negative size");
        return ok;
    }

    // Format 3's aliases: the frame again under each of their names.
    bool aliases(const XMLElement* dict, const CCSpriteSheetFrame& frame,
                 std::vector<CCSpriteSheetFrame>* frames) {
        const XMLElement* aliases = lookUp(dict, "aliases");
        if (aliases == nullptr)
            return true;
        if (!named(aliases, "array"))
            return fail("\"aliases\" is no array");
        for (const XMLElement* alias = aliases->FirstChildElement(); alias != nullptr;
             alias = alias->NextSiblingElement()) {
            if (!named(alias, "string"))
                return fail("an alias is no text");
            frames->push_back(frame);
            frames->back().name = textOf(alias);
        }
        return true;
    }

    bool metadata(const XMLElement* top, int* format, std::string* textureFileName) {
        const XMLElement* metadata = lookUp(top, "metadata");
        if (metadata == nullptr)
            return true;
        if (!named(metadata, "dict"))
            return fail("\"metadata\" is no dictionary");
        float number = 0;
        if (!numberAt(metadata, "format", false, &number))
            return false;
        if (number != 0 && number != 1 && number != 2 && number != 3)
            return fail("the format is not 0 to 3");
        *format = static_cast<int>(number);
        const XMLElement* texture = lookUp(metadata, "textureFileName");
        if (texture != nullptr && !named(texture, "string"))
            return fail("\"textureFileName\" is no text");
        *textureFileName = texture != nullptr ? textOf(texture) : "";
        return true;
    }

    bool sheet(const char* text, size_t length, CCSpriteSheet* out) {
        XMLDocument document;
        if (document.Parse(text, length) != tinyxml2::XML_SUCCESS)
            return fail("not XML");
        const XMLElement* top = document.RootElement();
        if (named(top, "plist"))
            top = top->FirstChildElement();
        if (!named(top, "dict"))
            return fail("no dictionary");
        int format = 0;
        if (!metadata(top, &format, &out->textureFileName))
            return false;
        const XMLElement* frames = lookUp(top, "frames");
        if (!named(frames, "dict"))
            return fail("no \"frames\" dictionary");
        for (const XMLElement* key = frames->FirstChildElement(); key != nullptr;
             key = key->NextSiblingElement()) {
            if (!named(key, "key"))
                return fail("\"frames\" holds a value without a name");
            const char* name = textOf(key);
            key = key->NextSiblingElement();
            CCSpriteSheetFrame frame;
            if (!this->frame(name, key, format, &frame))
                return false;
            out->frames.push_back(frame);
            if (format == 3 && !aliases(key, frame, &out->frames))
                return false;
        }
        return true;
    }

private:
    std::string m_reason;
};

}  // namespace

bool ccReadSpriteSheet(const char* text, size_t length, CCSpriteSheet* sheet, std::string* reason) {
    Reader reader;
    CCSpriteSheet read;
    if (!reader.sheet(text, length, &read)) {
        *reason = reader.reason();
        *sheet = CCSpriteSheet();
        return false;
    }
    *sheet = std::move(read);
    return true;
}

}  // namespace cocos2d
