#include "core/scene_loader.h"

#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "core/engine.h"
#include "core/registry.h"
#include "core/scene_library.h"
#include "core/strict_json.h"

namespace core {

using nlohmann::json;

namespace {

// Generous for real scenes (a dozen levels of JSON, a few of styles), small enough that a
// hostile file is refused at once instead of exhausting memory or time.
constexpr JsonLimits kSceneLimits{128};
constexpr std::size_t kMaxObjectDepth = 48;
constexpr std::size_t kMaxStyleDepth = 16;
// Positions and sizes are virtual-screen pixels or world units: a million of either is no scene.
constexpr double kMaxCoordinate = 1e6;
constexpr double kMaxSliderRange = 1e9;
constexpr double kMaxFontSize = 1000;

// Runs one read, turning its fault into a message of the scene's list, so that one load says
// every fault of the file at once.
template <class F>
void noteFault(std::vector<std::string>& faults, F&& read) {
    try {
        read();
    } catch (const ConfigError& e) {
        faults.push_back(e.what());
    }
}
constexpr double kMaxTouchMargin = 10000;
constexpr double kMaxFps = 240;

}  // namespace

SceneError::SceneError(std::vector<std::string> faults)
    : std::runtime_error([&] {
          std::string all;
          for (auto& f : faults) {
              f = printable(f);
              all += f + "\n";
          }
          if (!all.empty()) all.pop_back();
          return all;
      }()),
      faults_(std::move(faults)) {}

// A scene's named styles, each worked out once, applied to the objects that use them. Faults
// go into the list it is given.
class StyleSheet {
  public:
    StyleSheet(const std::string& file, std::vector<std::string>& faults)
        : file_(file), faults_(faults) {}
    void use(const json* styles) { styles_ = styles; }

    // Style values first, the object's own on top (nested part settings merge key by key).
    // Children are read from the object itself and never copied.
    json applyStyles(const json& o, const JsonPlace& p) {
        json merged = json::object();
        if (auto s = o.find("style"); s != o.end())
            for (auto& n : styleNames(*s, p / "style"))
                if (const json* st = resolvedStyle(n, p / "style")) merged.merge_patch(*st);
        json own = json::object();
        for (auto& [k, v] : o.items())
            if (k != "children" && k != "style") own[k] = v;
        merged.merge_patch(own);
        return merged;
    }

  private:
    template <class F>
    void guard(F&& read) {
        noteFault(faults_, read);
    }

    // The style names an object or a style is based on.
    std::vector<std::string> styleNames(const json& v, const JsonPlace& p) {
        std::vector<std::string> names;
        guard([&] {
            if (v.is_string()) {
                names.push_back(v.get<std::string>());
                return;
            }
            if (!v.is_array())
                p.fail("expected a style name or a list of them, not " + jsonKindName(v));
            for (std::size_t i = 0; i < v.size(); ++i)
                names.push_back(expectText(v[i], p / i));
        });
        return names;
    }

    // A named style with everything it is based on merged in, worked out once per scene;
    // nullptr for a style that is broken (its fault is reported once).
    const json* resolvedStyle(const std::string& name, const JsonPlace& usedAt) {
        if (auto it = resolved_.find(name); it != resolved_.end())
            return it->second.is_null() ? nullptr : &it->second;
        JsonPlace at = JsonPlace(file_, "styles", JsonPlace::Style::Named) / name;
        auto known = styles_ ? styles_->find(name) : json::const_iterator{};
        if (!styles_ || known == styles_->end()) {
            faults_.push_back(usedAt.message("no style named '" + name + "'"));
            return nullptr;
        }
        for (std::size_t i = 0; i < resolving_.size(); ++i) {
            if (resolving_[i] != name) continue;
            std::string cycle;
            for (std::size_t k = i; k < resolving_.size(); ++k)
                cycle += resolving_[k] + " -> ";
            faults_.push_back(
                at.message("styles are based on each other in a cycle: " + cycle + name));
            for (std::size_t k = i; k < resolving_.size(); ++k)
                resolved_[resolving_[k]] = nullptr;
            return nullptr;
        }
        if (resolving_.size() >= kMaxStyleDepth) {
            faults_.push_back(at.message("styles based on styles more than " +
                                         std::to_string(kMaxStyleDepth) + " deep"));
            for (auto& r : resolving_)
                resolved_[r] = nullptr;
            return nullptr;
        }
        const json& style = *known;
        if (!style.is_object()) {
            faults_.push_back(at.message("expected an object, not " + jsonKindName(style)));
            resolved_[name] = nullptr;
            return nullptr;
        }
        resolving_.push_back(name);
        json merged = json::object();
        bool broken = false;
        if (auto base = style.find("style"); base != style.end())
            for (auto& n : styleNames(*base, at / "style")) {
                const json* b = resolvedStyle(n, at / "style");
                if (b)
                    merged.merge_patch(*b);
                else
                    broken = true;
            }
        resolving_.pop_back();
        // A cycle found below marks this style broken already.
        if (auto it = resolved_.find(name); it != resolved_.end()) return nullptr;
        if (broken) {
            resolved_[name] = nullptr;
            return nullptr;
        }
        json own = style;
        own.erase("style");
        merged.merge_patch(own);
        auto [it, added] = resolved_.emplace(name, std::move(merged));
        return &it->second;
    }

    const std::string& file_;
    std::vector<std::string>& faults_;
    const json* styles_ = nullptr;
    std::map<std::string, json> resolved_;
    std::vector<std::string> resolving_;
};

}  // namespace core

// Each object description of a scene, by its address in the parsed file, with its styles applied.
struct core::StyledScene {
    std::unordered_map<const nlohmann::json*, nlohmann::json> objects;
};

namespace core {

// Builds one scene, gathering every fault instead of stopping at the first.
class SceneLoader::Builder : public FieldLoadContext {
  public:
    Builder(Engine& e, std::string file, const StyledScene* styled = nullptr)
        : engine_(e), file_(std::move(file)), styled_(styled) {
        const SceneLibrary* l = e.sceneLibrary();
        if (l && l->dataDir() == e.dataDir()) library_ = l;
    }

    std::vector<std::unique_ptr<Object>> build(const json& doc) {
        JsonPlace top(file_, {}, JsonPlace::Style::Named);
        try {
            JsonFields f(doc, top, {"styles", "objects", "comment"});
            if (const json* s = f.find("styles")) {
                expectObject(*s, top / "styles");
                styles_.use(s);
            }
            expectList(f.get("objects"), top / "objects");
        } catch (const ConfigError& e) {
            faults_.push_back(e.what());
            throw SceneError(faults_);
        }
        std::set<std::string> names;
        for (auto& o : doc["objects"]) {
            auto obj = makeObject(o, nullptr, "", 0);
            if (!obj) continue;
            if (!names.insert(obj->name()).second)
                faults_.push_back(file_ + ": " + obj->name() +
                                  ": two root objects share this name");
            roots_.push_back(std::move(obj));
        }
        resolveDeferred();
        if (!faults_.empty()) {
            discard();
            throw SceneError(faults_);
        }
        return std::move(roots_);
    }

    // FieldLoadContext
    Engine& engine() override { return engine_; }
    Object* resolve(const std::string& path) override {
        auto slash = path.find('/');
        std::string head = path.substr(0, slash);
        Object* cur = nullptr;
        for (auto& r : roots_)
            if (r->name() == head) {
                cur = r.get();
                break;
            }
        if (!cur || slash == std::string::npos) return cur;
        return resolveFrom(cur, path.substr(slash + 1));
    }
    bool clipExists(std::string_view name) override {
        if (!plainName(name)) return false;
        if (library_) return library_->hasClip(name);
        const std::string& d = engine_.dataDir();
        std::string n(name);
        std::error_code ec;
        return std::filesystem::exists(d + "/sounds/" + n + ".json", ec) ||
               std::filesystem::exists(d + "/music/" + n + ".json", ec);
    }
    bool spriteExists(std::string_view name) override {
        if (!plainName(name)) return false;
        if (library_) return library_->hasSprite(name);
        std::error_code ec;
        return std::filesystem::exists(engine_.dataDir() + "/sprites/" + std::string(name) + ".svg",
                                       ec);
    }
    void fault(const std::string& message) override {
        faults_.push_back(file_ + ": " + where_ + ": " + message);
    }

  private:
    // A resource name is a file name in its folder, never a path out of it.
    static bool plainName(std::string_view name) {
        if (name.empty()) return false;
        for (char c : name)
            if (c == '/' || c == '\\' || c == '\0') return false;
        return name != "." && name != "..";
    }

    Object* resolveFrom(Object* cur, std::string rest) {
        while (cur && !rest.empty()) {
            auto slash = rest.find('/');
            cur = cur->child(std::string_view(rest).substr(0, slash));
            if (slash == std::string::npos) break;
            rest = rest.substr(slash + 1);
        }
        return cur;
    }

    void discard() {
        // Never woken: destroying them calls nothing.
        roots_.clear();
    }

    template <class F>
    void guard(F&& read) {
        noteFault(faults_, read);
    }

    // Worked out once where the scene was styled ahead; else here, into `own`.
    const json& styledObject(const json& raw, const JsonPlace& here, json& own) {
        if (styled_)
            if (auto it = styled_->objects.find(&raw); it != styled_->objects.end())
                return it->second;
        own = styles_.applyStyles(raw, here);
        return own;
    }

    static void readVec(const json& j, const JsonPlace& p, float* out, std::size_t minN,
                        std::size_t maxN, double lo, double hi, const char* shape) {
        if (!j.is_array() || j.size() < minN || j.size() > maxN)
            p.fail(std::string("expected ") + shape + ", not " + jsonKindName(j));
        for (std::size_t i = 0; i < j.size(); ++i)
            out[i] = static_cast<float>(expectNumber(j[i], p / i, lo, hi));
    }

    static Color readColor(const json& j, const JsonPlace& p) {
        const char* shape = "\"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a] in 0..1";
        if (j.is_string()) {
            const std::string& s = j.get_ref<const std::string&>();
            bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
            for (std::size_t i = 1; ok && i < s.size(); ++i)
                ok = std::isxdigit(static_cast<unsigned char>(s[i])) != 0;
            if (!ok) p.fail(std::string("expected ") + shape + ", not \"" + s + "\"");
            unsigned v[4] = {0, 0, 0, 255};
            for (std::size_t i = 0; i < (s.size() - 1) / 2; ++i)
                v[i] = static_cast<unsigned>(std::stoul(s.substr(1 + 2 * i, 2), nullptr, 16));
            return {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
        }
        float f[4] = {1, 1, 1, 1};
        readVec(j, p, f, 3, 4, 0, 1, shape);
        return {f[0], f[1], f[2], f[3]};
    }

    std::string spriteName(const json& j, const JsonPlace& p) {
        const std::string& s = expectText(j, p);
        if (!spriteExists(s)) p.fail("no sprite named '" + s + "'");
        return s;
    }

    std::unique_ptr<Object> makeObject(const json& raw, Object* parent,
                                       const std::string& parentPath, std::size_t depth) {
        JsonPlace listPlace(file_, parentPath.empty() ? "objects" : parentPath + ": children",
                            JsonPlace::Style::Named);
        if (!raw.is_object()) {
            faults_.push_back(
                listPlace.message("expected an object description, not " + jsonKindName(raw)));
            return nullptr;
        }
        auto nameIt = raw.find("name");
        std::string rawName =
            nameIt != raw.end() && nameIt->is_string() ? nameIt->get<std::string>() : std::string();
        std::string path = parentPath.empty() ? rawName : parentPath + "/" + rawName;
        JsonPlace here(file_, path.empty() ? listPlace.path() : path, JsonPlace::Style::Named);
        if (rawName.empty() || rawName.find('/') != std::string::npos) {
            faults_.push_back(here.message("name: every object needs a name without '/'"));
            if (rawName.empty()) return nullptr;
        }
        if (depth >= kMaxObjectDepth) {
            faults_.push_back(here.message("children nested more than " +
                                           std::to_string(kMaxObjectDepth) + " deep"));
            return nullptr;
        }
        json worked;
        const json& o = styledObject(raw, here, worked);
        auto obj = std::make_unique<Object>(engine_, rawName);
        obj->parent_ = parent;
        obj->space = parent ? parent->space : Space::UI;
        for (auto it = o.begin(); it != o.end(); ++it) {
            const std::string& k = it.key();
            if (k == "name" || k == "components" || k == "comment") continue;
            JsonPlace p = here / k;
            // Not a structured binding: clang 14 cannot capture one in a lambda.
            const json& v = it.value();
            guard([&] { readKey(*obj, k, v, p, path); });
        }
        if (auto c = o.find("components"); c != o.end()) {
            JsonPlace p = here / "components";
            if (!c->is_array())
                faults_.push_back(p.message("expected a list, not " + jsonKindName(*c)));
            else
                for (std::size_t i = 0; i < c->size(); ++i)
                    readComponent(*obj, (*c)[i], here, p / i, path);
        }
        if (auto c = raw.find("children"); c != raw.end()) {
            if (!c->is_array()) {
                faults_.push_back(
                    (here / "children").message("expected a list, not " + jsonKindName(*c)));
            } else {
                std::set<std::string> names;
                for (auto& child : *c) {
                    auto ch = makeObject(child, obj.get(), path, depth + 1);
                    if (!ch) continue;
                    if (!names.insert(ch->name()).second)
                        faults_.push_back(file_ + ": " + path + "/" + ch->name() +
                                          ": two children share this name");
                    obj->children_.push_back(std::move(ch));
                }
            }
        }
        return obj;
    }

    void readKey(Object& obj, const std::string& k, const json& v, const JsonPlace& p,
                 const std::string& path) {
        if (k == "active") {
            obj.active_ = expectBool(v, p);
        } else if (k == "kept") {
            obj.kept_ = expectBool(v, p);
        } else if (k == "pos") {
            float q[3] = {0, 0, 0};
            readVec(v, p, q, 2, 3, -kMaxCoordinate, kMaxCoordinate, "[x, y] or [x, y, z]");
            obj.position = {q[0], q[1], q[2]};
        } else if (k == "size") {
            float s[2] = {0, 0};
            readVec(v, p, s, 2, 2, 0, kMaxCoordinate, "[width, height]");
            obj.size = {s[0], s[1]};
        } else if (k == "space") {
            const std::string& s = expectText(v, p);
            if (s == "world")
                obj.space = Space::World;
            else if (s == "ui")
                obj.space = Space::UI;
            else
                p.fail("expected \"ui\" or \"world\", not \"" + s + "\"");
        } else if (k == "label") {
            readLabel(obj, v, p);
        } else if (k == "image") {
            readImage(obj, v, p);
        } else if (k == "button") {
            readButton(obj, v, p, path);
        } else if (k == "slider") {
            JsonFields f(v, p, {"min", "max", "value"});
            auto& s = obj.addSlider();
            s.min = static_cast<float>(f.number("min", 0.0, -kMaxSliderRange, kMaxSliderRange));
            s.max = static_cast<float>(f.number("max", 1.0, -kMaxSliderRange, kMaxSliderRange));
            if (s.min > s.max) f.at("max").fail("is below min");
            s.setValue(static_cast<float>(f.number("value", 0.0, s.min, s.max)));
        } else if (k == "animator") {
            readAnimator(obj, v, p);
        } else if (k == "audio") {
            readAudio(obj, v, p);
        } else if (k == "touch") {
            if (v.is_boolean()) {
                if (v.get<bool>()) obj.addTouch();
                return;
            }
            if (!v.is_object())
                p.fail("expected true, false or {\"margin\": n}, not " + jsonKindName(v));
            JsonFields f(v, p, {"margin"});
            obj.addTouch().margin = static_cast<float>(f.number("margin", 0.0, 0, kMaxTouchMargin));
        } else if (k == "scroll") {
            JsonFields f(v, p, {"content"});
            obj.addScroll();
            if (const json* c = f.find("content")) {
                expectText(*c, f.at("content"));
                deferredScroll_.push_back({&obj, path, *c});
            }
        } else if (k == "camera") {
            JsonFields f(v, p, {"viewport", "clear"});
            auto& c = obj.addCamera();
            if (const json* vp = f.find("viewport")) {
                float r[4];
                readVec(*vp, f.at("viewport"), r, 4, 4, 0, 1, "[x, y, w, h] in 0..1");
                c.viewport = {r[0], r[1], r[2], r[3]};
            }
            if (const json* clear = f.find("clear"))
                c.clearColor = readColor(*clear, f.at("clear"));
        } else if (k == "style") {
            // merged in by applyStyles
        } else {
            p.fail(
                "unknown key (known: name, active, kept, pos, size, space, style, label, image, "
                "button, slider, animator, audio, touch, scroll, camera, components, children, "
                "comment)");
        }
    }

    void readLabel(Object& obj, const json& v, const JsonPlace& p) {
        JsonFields f(v, p, {"text", "color", "size", "align", "bold", "wrap"});
        auto& l = obj.addLabel();
        l.text = f.text("text", l.text);
        if (const json* c = f.find("color")) l.color = readColor(*c, f.at("color"));
        l.fontSize = static_cast<float>(f.positive("size", l.fontSize, kMaxFontSize));
        if (f.has("align")) {
            std::string a = f.text("align", std::nullopt);
            if (a == "left")
                l.align = Align::Left;
            else if (a == "center")
                l.align = Align::Center;
            else if (a == "right")
                l.align = Align::Right;
            else
                f.at("align").fail("expected left, center or right, not \"" + a + "\"");
        }
        l.bold = f.boolean("bold", l.bold);
        l.wrap = f.boolean("wrap", l.wrap);
    }

    void readImage(Object& obj, const json& v, const JsonPlace& p) {
        JsonFields f(v, p, {"sprite", "color", "fill"});
        auto& im = obj.addImage();
        if (const json* s = f.find("sprite")) im.sprite = spriteName(*s, f.at("sprite"));
        if (const json* c = f.find("color")) im.color = readColor(*c, f.at("color"));
        im.fillFromSlider = f.boolean("fill", im.fillFromSlider);
    }

    void readButton(Object& obj, const json& v, const JsonPlace& p, const std::string& path) {
        JsonFields f(v, p, {"onClick", "pressed", "interactable"});
        auto& b = obj.addButton();
        if (const json* s = f.find("pressed")) b.pressedSprite = spriteName(*s, f.at("pressed"));
        b.interactable = f.boolean("interactable", b.interactable);
        if (const json* clicks = f.find("onClick")) {
            expectList(*clicks, f.at("onClick"));
            for (auto& h : *clicks)
                deferredClicks_.push_back({&obj, path, h});
        }
    }

    void readAnimator(Object& obj, const json& v, const JsonPlace& p) {
        JsonFields f(v, p, {"flags", "looks", "idle"});
        auto& a = obj.addAnimator();
        if (const json* flags = f.find("flags")) {
            expectList(*flags, f.at("flags"));
            for (std::size_t i = 0; i < flags->size(); ++i)
                a.declare(expectText((*flags)[i], f.at("flags") / i));
        }
        if (const json* idle = f.find("idle")) a.idle = spriteName(*idle, f.at("idle"));
        if (const json* looks = f.find("looks")) {
            expectList(*looks, f.at("looks"));
            for (std::size_t i = 0; i < looks->size(); ++i) {
                JsonFields lf((*looks)[i], f.at("looks") / i, {"flag", "frames", "fps"});
                AnimLook look;
                look.flag = lf.text("flag", std::nullopt);
                if (look.flag.empty()) lf.at("flag").fail("expected a flag name");
                look.flagHash = hashName(look.flag);
                look.fps = static_cast<float>(lf.positive("fps", 2.0, kMaxFps));
                const json& frames = lf.get("frames");
                expectList(frames, lf.at("frames"));
                for (std::size_t k = 0; k < frames.size(); ++k)
                    look.frames.push_back(spriteName(frames[k], lf.at("frames") / k));
                a.declare(look.flag);
                a.looks.push_back(std::move(look));
            }
        }
    }

    void readAudio(Object& obj, const json& v, const JsonPlace& p) {
        JsonFields f(v, p, {"clip", "volume", "loop", "playOnShow"});
        auto& s = obj.addAudio();
        if (f.has("clip")) {
            std::string n = f.text("clip", std::nullopt);
            if (!clipExists(n)) f.at("clip").fail("no sound clip named '" + n + "'");
            s.clip = engine_.clip(n);
        }
        s.volume = static_cast<float>(f.number("volume", s.volume, 0, 1));
        s.loop = f.boolean("loop", s.loop);
        s.playOnShow = f.boolean("playOnShow", s.playOnShow);
    }

    void readComponent(Object& obj, const json& c, const JsonPlace& here, const JsonPlace& at,
                       const std::string& path) {
        auto type = c.is_object() ? c.find("type") : c.end();
        if (!c.is_object() || type == c.end() || !type->is_string()) {
            faults_.push_back(at.message("each component needs a \"type\""));
            return;
        }
        std::string typeName = type->get<std::string>();
        const TypeInfo* t = engine_.registry().type(typeName);
        if (!t) {
            faults_.push_back(here.message("unknown component '" + typeName + "'"));
            return;
        }
        Component& comp = obj.add(t->create(), t);
        std::set<std::string> given;
        for (auto& [k, v] : c.items()) {
            if (k == "type" || k == "comment") continue;
            const FieldInfo* f = t->field(k);
            if (!f) {
                faults_.push_back(here.message(typeName + "." + k + ": unknown field"));
                continue;
            }
            if (!f->sceneSupplied || !f->load) {
                faults_.push_back(
                    here.message(typeName + "." + k + ": is run-time state, not set by scenes"));
                continue;
            }
            given.insert(k);
            deferredFields_.push_back({&comp, f, path + ": " + typeName + "." + k, v});
        }
        for (auto& f : t->fields)
            if (f.sceneSupplied && f.required && !given.count(f.name))
                faults_.push_back(
                    here.message(typeName + "." + f.name + ": required field left empty"));
    }

    void resolveDeferred() {
        for (auto& d : deferredFields_) {
            where_ = d.where;
            std::size_t before = faults_.size();
            d.field->load(*d.comp, JsonValue(d.value), *this);
            if (faults_.size() != before) continue;
            if (d.field->required && d.field->empty && d.field->empty(*d.comp))
                fault("required field left empty");
            else if (d.field->list && d.field->count && d.field->count(*d.comp) < d.field->minCount)
                fault("needs at least " + std::to_string(d.field->minCount) + " entries");
        }
        for (auto& d : deferredClicks_)
            guard([&] { bindClick(d); });
        for (auto& d : deferredScroll_) {
            where_ = d.path + ": scroll: content";
            const std::string& p = d.value.get_ref<const std::string&>();
            Object* target = resolve(p);
            if (!target)
                fault("'" + p + "' names no object of the scene");
            else
                d.obj->scroll()->content.reset(target);
        }
    }

    // A part setting that names other objects, read once the whole tree exists.
    struct DeferredRef {
        Object* obj;
        std::string path;
        json value;
    };
    void bindClick(const DeferredRef& d);

    struct DeferredField {
        Component* comp;
        const FieldInfo* field;
        std::string where;
        json value;
    };

    Engine& engine_;
    const SceneLibrary* library_ = nullptr;  // the data folder's names, read once
    std::string file_;
    std::string where_;
    std::vector<std::string> faults_;
    StyleSheet styles_{file_, faults_};
    // Each object's description with its styles applied, worked out once for many loads.
    const StyledScene* styled_ = nullptr;
    std::vector<std::unique_ptr<Object>> roots_;
    std::vector<DeferredField> deferredFields_;
    std::vector<DeferredRef> deferredClicks_;
    std::vector<DeferredRef> deferredScroll_;
};

void SceneLoader::Builder::bindClick(const DeferredRef& d) {
    where_ = d.path + ": button: onClick";
    JsonPlace p(file_, where_, JsonPlace::Style::Named);
    std::string call, targetPath;
    if (d.value.is_string()) {
        call = d.value.get<std::string>();
    } else if (d.value.is_object()) {
        JsonFields f(d.value, p, {"target", "call"});
        call = f.text("call", std::nullopt);
        targetPath = f.text("target", std::string());
    } else {
        return fault(
            "expected \"Type.Method\" or {\"target\": path, \"call\": \"Type.Method\"}, not " +
            jsonKindName(d.value));
    }
    auto dot = call.find('.');
    if (dot == std::string::npos) return fault("'" + call + "': expected Type.Method");
    std::string typeName = call.substr(0, dot), methodName = call.substr(dot + 1);
    Object* target = targetPath.empty() ? d.obj : resolve(targetPath);
    if (!target) return fault("'" + targetPath + "' names no object of the scene");
    const TypeInfo* t = engine_.registry().type(typeName);
    if (!t) return fault("unknown component '" + typeName + "'");
    const MethodInfo* m = t->method(methodName);
    if (!m) return fault(typeName + " has no operation '" + methodName + "'");
    Component* comp = nullptr;
    for (auto& c : target->components())
        if (c->type() == t) comp = c.get();
    if (!comp) return fault("'" + target->path() + "' carries no " + typeName);
    Ref<Component> ref(comp);
    auto fn = m->call;
    d.obj->button()->onClick.push_back({[ref, fn] {
                                            if (auto* c = ref.get())
                                                if (c->shown()) fn(*c);
                                        },
                                        target->path() + ":" + call});
}

std::string SceneLoader::sceneFile(std::string_view sceneName) const {
    return sceneFile(engine_.dataDir(), sceneName);
}

std::string SceneLoader::sceneFile(const std::string& dataDir, std::string_view sceneName) {
    return dataDir + "/scenes/" + std::string(sceneName) + ".json";
}

std::shared_ptr<const StyledScene> SceneLoader::styleScene(const JsonDocument& doc,
                                                           const std::string& file) {
    const json& root = doc.root();
    if (!root.is_object()) return nullptr;
    auto objects = root.find("objects");
    if (objects == root.end() || !objects->is_array()) return nullptr;
    std::vector<std::string> faults;
    StyleSheet sheet(file, faults);
    if (auto s = root.find("styles"); s != root.end()) {
        if (!s->is_object()) return nullptr;
        sheet.use(&*s);
    }
    auto styled = std::make_shared<StyledScene>();
    // The same walk as the build's, as deep as it goes; what it does not reach is worked out
    // when it is loaded.
    auto walk = [&](const json& list, const std::string& parentPath, std::size_t depth,
                    auto& self) -> void {
        for (const json& raw : list) {
            if (!raw.is_object() || depth >= kMaxObjectDepth) continue;
            auto nameIt = raw.find("name");
            std::string name =
                nameIt != raw.end() && nameIt->is_string() ? nameIt->get<std::string>() : "";
            std::string path = parentPath.empty() ? name : parentPath + "/" + name;
            JsonPlace here(file, path, JsonPlace::Style::Named);
            styled->objects.emplace(&raw, sheet.applyStyles(raw, here));
            if (auto c = raw.find("children"); c != raw.end() && c->is_array())
                self(*c, path, depth + 1, self);
        }
    };
    walk(*objects, "", 0, walk);
    if (!faults.empty()) return nullptr;
    return styled;
}

bool SceneLoader::plainSceneName(std::string_view sceneName) {
    for (char c : sceneName)
        if (c == '/' || c == '\\' || c == '.' || c == '\0') return false;
    return true;
}

JsonDocument SceneLoader::readSceneFile(const std::string& dataDir, std::string_view sceneName) {
    const std::string file = sceneFile(dataDir, sceneName);
    return readJsonFile(file, file, kSceneLimits);
}

std::vector<std::unique_ptr<Object>> SceneLoader::load(std::string_view sceneName) {
    // Messages name the file that was read, wherever the game's data folder is.
    if (!plainSceneName(sceneName))
        throw SceneError({printable(sceneFile(sceneName)) + ": not a scene name"});
    const std::string file = sceneFile(sceneName);
    const std::string& shown = file;
    try {
        // A program of many sessions parsed the file once for all of them.
        const SceneLibrary* library = engine_.sceneLibrary();
        if (library && library->dataDir() == engine_.dataDir())
            if (const JsonDocument* doc = library->scene(sceneName))
                return Builder(engine_, shown, library->styled(sceneName)).build(doc->root());
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec))
            throw SceneError({shown + ": no such scene file"});
        JsonDocument doc = readSceneFile(engine_.dataDir(), sceneName);
        return Builder(engine_, shown).build(doc.root());
    } catch (const ConfigError& e) {
        throw SceneError({e.what()});
    }
}

std::vector<std::unique_ptr<Object>> SceneLoader::loadText(const std::string& text,
                                                           const std::string& file) {
    try {
        JsonDocument doc = parseJson(text, file, kSceneLimits);
        return Builder(engine_, file).build(doc.root());
    } catch (const ConfigError& e) {
        throw SceneError({e.what()});
    }
}

}  // namespace core
