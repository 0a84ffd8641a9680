#include "core/scene_loader.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "core/engine.h"
#include "core/registry.h"

namespace core {

using nlohmann::json;

SceneError::SceneError(std::vector<std::string> faults)
    : std::runtime_error([&] {
          std::string all;
          for (auto& f : faults)
              all += f + "\n";
          if (!all.empty()) all.pop_back();
          return all;
      }()),
      faults_(std::move(faults)) {}

std::string describeOffset(const std::string& text, std::size_t offset) {
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// Builds one scene, gathering every fault instead of stopping at the first.
class SceneLoader::Builder : public FieldLoadContext {
  public:
    Builder(Engine& e, std::string file) : engine_(e), file_(std::move(file)) {}

    std::vector<std::unique_ptr<Object>> build(const json& doc) {
        if (!doc.is_object()) {
            faults_.push_back(file_ + ": the scene must be a JSON object");
            throw SceneError(faults_);
        }
        for (auto& [k, v] : doc.items())
            if (k != "styles" && k != "objects" && k != "comment")
                faults_.push_back(file_ + ": unknown top-level key '" + k + "'");
        if (doc.contains("styles")) {
            if (!doc["styles"].is_object())
                faults_.push_back(file_ + ": styles: expected an object of named styles");
            else
                styles_ = doc["styles"];
        }
        if (!doc.contains("objects") || !doc["objects"].is_array()) {
            faults_.push_back(file_ + ": objects: expected a list of objects");
            throw SceneError(faults_);
        }
        std::set<std::string> names;
        for (auto& o : doc["objects"]) {
            auto obj = makeObject(o, nullptr, "");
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
        const std::string& d = engine_.dataDir();
        std::string n(name);
        return std::filesystem::exists(d + "/sounds/" + n + ".json") ||
               std::filesystem::exists(d + "/music/" + n + ".json");
    }
    bool spriteExists(std::string_view name) override {
        return std::filesystem::exists(engine_.dataDir() + "/sprites/" + std::string(name) +
                                       ".svg");
    }
    void fault(const std::string& message) override {
        faults_.push_back(file_ + ": " + where_ + ": " + message);
    }

  private:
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

    // Style values first, the object's own on top (nested part settings merge key by key).
    json applyStyles(const json& o, const std::string& path, int depth = 0) {
        if (!o.contains("style") || depth > 8) return o;
        std::vector<std::string> names;
        if (o["style"].is_string())
            names.push_back(o["style"].get<std::string>());
        else if (o["style"].is_array())
            for (auto& s : o["style"])
                if (s.is_string()) names.push_back(s.get<std::string>());
        json merged = json::object();
        for (auto& n : names) {
            if (!styles_.contains(n)) {
                faults_.push_back(file_ + ": " + path + ": style: no style named '" + n + "'");
                continue;
            }
            json st = applyStyles(styles_[n], path, depth + 1);
            merged.merge_patch(st);
        }
        json own = o;
        own.erase("style");
        merged.merge_patch(own);
        merged.erase("style");
        return merged;
    }

    static bool readVec(const json& j, float* out, std::size_t minN, std::size_t maxN) {
        if (!j.is_array() || j.size() < minN || j.size() > maxN) return false;
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) return false;
            out[i] = j[i].get<float>();
        }
        return true;
    }

    bool readColor(const json& j, Color& c) {
        if (j.is_string()) {
            std::string s = j.get<std::string>();
            if (s.size() != 7 && s.size() != 9) return false;
            if (s[0] != '#') return false;
            unsigned v[4] = {0, 0, 0, 255};
            for (std::size_t i = 0; i < (s.size() - 1) / 2; ++i) {
                try {
                    v[i] = static_cast<unsigned>(std::stoul(s.substr(1 + 2 * i, 2), nullptr, 16));
                } catch (...) {
                    return false;
                }
            }
            c = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
            return true;
        }
        float f[4] = {1, 1, 1, 1};
        if (!readVec(j, f, 3, 4)) return false;
        c = {f[0], f[1], f[2], f[3]};
        return true;
    }

    void objectFault(const std::string& path, const std::string& msg) {
        faults_.push_back(file_ + ": " + path + ": " + msg);
    }

    void checkKeys(const json& j, const std::string& path, const std::string& part,
                   std::initializer_list<const char*> allowed) {
        if (!j.is_object()) {
            objectFault(path, part + ": expected an object");
            return;
        }
        for (auto& [k, v] : j.items()) {
            bool ok = false;
            for (auto* a : allowed)
                if (k == a) ok = true;
            if (!ok) objectFault(path, part + ": unknown key '" + k + "'");
        }
    }

    std::unique_ptr<Object> makeObject(const json& raw, Object* parent,
                                       const std::string& parentPath) {
        if (!raw.is_object()) {
            objectFault(parentPath.empty() ? "objects" : parentPath,
                        "expected an object description");
            return nullptr;
        }
        std::string rawName = raw.contains("name") && raw["name"].is_string()
                                  ? raw["name"].get<std::string>()
                                  : std::string();
        std::string path = parentPath.empty() ? rawName : parentPath + "/" + rawName;
        if (rawName.empty() || rawName.find('/') != std::string::npos) {
            objectFault(path.empty() ? "objects" : path,
                        "name: every object needs a name without '/'");
            if (rawName.empty()) return nullptr;
        }
        json o = applyStyles(raw, path);
        auto obj = std::make_unique<Object>(engine_, rawName);
        obj->parent_ = parent;
        obj->space = parent ? parent->space : Space::UI;
        for (auto& [k, v] : o.items()) {
            if (k == "name" || k == "children" || k == "components" || k == "comment") continue;
            if (k == "active") {
                if (!v.is_boolean())
                    objectFault(path, "active: expected true or false");
                else
                    obj->active_ = v.get<bool>();
            } else if (k == "kept") {
                if (!v.is_boolean())
                    objectFault(path, "kept: expected true or false");
                else
                    obj->kept_ = v.get<bool>();
            } else if (k == "pos") {
                float p[3] = {0, 0, 0};
                if (!readVec(v, p, 2, 3)) objectFault(path, "pos: expected [x, y] or [x, y, z]");
                obj->position = {p[0], p[1], p[2]};
            } else if (k == "size") {
                float s[2] = {0, 0};
                if (!readVec(v, s, 2, 2)) objectFault(path, "size: expected [width, height]");
                obj->size = {s[0], s[1]};
            } else if (k == "space") {
                if (v == "world")
                    obj->space = Space::World;
                else if (v == "ui")
                    obj->space = Space::UI;
                else
                    objectFault(path, "space: expected \"ui\" or \"world\"");
            } else if (k == "label") {
                readLabel(*obj, v, path);
            } else if (k == "image") {
                readImage(*obj, v, path);
            } else if (k == "button") {
                readButton(*obj, v, path);
            } else if (k == "slider") {
                checkKeys(v, path, "slider", {"min", "max", "value"});
                auto& s = obj->addSlider();
                if (v.is_object()) {
                    s.min = v.value("min", 0.0f);
                    s.max = v.value("max", 1.0f);
                    s.setValue(v.value("value", 0.0f));
                }
            } else if (k == "animator") {
                readAnimator(*obj, v, path);
            } else if (k == "audio") {
                readAudio(*obj, v, path);
            } else if (k == "touch") {
                auto& t = obj->addTouch();
                if (v.is_object()) {
                    checkKeys(v, path, "touch", {"margin"});
                    t.margin = v.value("margin", 0.0f);
                } else if (!v.is_boolean()) {
                    objectFault(path, "touch: expected true or {\"margin\": n}");
                }
            } else if (k == "scroll") {
                checkKeys(v, path, "scroll", {"content"});
                obj->addScroll();
                if (v.is_object() && v.contains("content"))
                    deferredScroll_.push_back({obj.get(), path, v["content"]});
            } else if (k == "camera") {
                checkKeys(v, path, "camera", {"viewport", "clear"});
                auto& c = obj->addCamera();
                if (v.is_object()) {
                    if (v.contains("viewport")) {
                        float r[4];
                        if (!readVec(v["viewport"], r, 4, 4))
                            objectFault(path, "camera: viewport: expected [x, y, w, h]");
                        else
                            c.viewport = {r[0], r[1], r[2], r[3]};
                    }
                    if (v.contains("clear") && !readColor(v["clear"], c.clearColor))
                        objectFault(path, "camera: clear: expected a colour");
                }
            } else {
                objectFault(path, "unknown key '" + k + "'");
            }
        }
        if (o.contains("components")) {
            if (!o["components"].is_array())
                objectFault(path, "components: expected a list");
            else
                for (auto& c : o["components"])
                    readComponent(*obj, c, path);
        }
        if (o.contains("children")) {
            if (!o["children"].is_array()) {
                objectFault(path, "children: expected a list");
            } else {
                std::set<std::string> names;
                for (auto& c : o["children"]) {
                    auto ch = makeObject(c, obj.get(), path);
                    if (!ch) continue;
                    if (!names.insert(ch->name()).second)
                        objectFault(path + "/" + ch->name(), "two children share this name");
                    obj->children_.push_back(std::move(ch));
                }
            }
        }
        return obj;
    }

    void readLabel(Object& obj, const json& v, const std::string& path) {
        checkKeys(v, path, "label", {"text", "color", "size", "align", "bold", "wrap"});
        auto& l = obj.addLabel();
        if (!v.is_object()) return;
        if (v.contains("text")) {
            if (!v["text"].is_string())
                objectFault(path, "label: text: expected a text");
            else
                l.text = v["text"].get<std::string>();
        }
        if (v.contains("color") && !readColor(v["color"], l.color))
            objectFault(path, "label: color: expected \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]");
        if (v.contains("size")) {
            if (!v["size"].is_number())
                objectFault(path, "label: size: expected a number");
            else
                l.fontSize = v["size"].get<float>();
        }
        if (v.contains("align")) {
            if (v["align"] == "left")
                l.align = Align::Left;
            else if (v["align"] == "center")
                l.align = Align::Center;
            else if (v["align"] == "right")
                l.align = Align::Right;
            else
                objectFault(path, "label: align: expected left, center or right");
        }
        if (v.contains("bold")) l.bold = v["bold"].is_boolean() && v["bold"].get<bool>();
        if (v.contains("wrap")) {
            if (!v["wrap"].is_boolean())
                objectFault(path, "label: wrap: expected true or false");
            else
                l.wrap = v["wrap"].get<bool>();
        }
    }

    void readImage(Object& obj, const json& v, const std::string& path) {
        checkKeys(v, path, "image", {"sprite", "color", "fill"});
        auto& im = obj.addImage();
        if (!v.is_object()) return;
        if (v.contains("sprite")) {
            if (!v["sprite"].is_string()) {
                objectFault(path, "image: sprite: expected a sprite name");
            } else {
                im.sprite = v["sprite"].get<std::string>();
                if (!spriteExists(im.sprite))
                    objectFault(path, "image: sprite: no sprite named '" + im.sprite + "'");
            }
        }
        if (v.contains("color") && !readColor(v["color"], im.color))
            objectFault(path, "image: color: expected a colour");
        if (v.contains("fill")) im.fillFromSlider = v["fill"].is_boolean() && v["fill"].get<bool>();
    }

    void readButton(Object& obj, const json& v, const std::string& path) {
        checkKeys(v, path, "button", {"onClick", "pressed", "interactable"});
        auto& b = obj.addButton();
        if (!v.is_object()) return;
        if (v.contains("pressed")) {
            b.pressedSprite = v["pressed"].is_string() ? v["pressed"].get<std::string>() : "";
            if (!spriteExists(b.pressedSprite))
                objectFault(path, "button: pressed: no sprite named '" + b.pressedSprite + "'");
        }
        if (v.contains("interactable"))
            b.interactable = v["interactable"].is_boolean() && v["interactable"].get<bool>();
        if (v.contains("onClick")) {
            if (!v["onClick"].is_array())
                objectFault(path, "button: onClick: expected a list");
            else
                for (auto& h : v["onClick"])
                    deferredClicks_.push_back({&obj, path, h});
        }
    }

    void readAnimator(Object& obj, const json& v, const std::string& path) {
        checkKeys(v, path, "animator", {"flags", "looks", "idle"});
        auto& a = obj.addAnimator();
        if (!v.is_object()) return;
        if (v.contains("flags")) {
            if (!v["flags"].is_array())
                objectFault(path, "animator: flags: expected a list of names");
            else
                for (auto& f : v["flags"])
                    if (f.is_string()) a.declare(f.get<std::string>());
        }
        if (v.contains("idle")) {
            a.idle = v["idle"].is_string() ? v["idle"].get<std::string>() : "";
            if (!spriteExists(a.idle))
                objectFault(path, "animator: idle: no sprite named '" + a.idle + "'");
        }
        if (v.contains("looks")) {
            if (!v["looks"].is_array()) {
                objectFault(path, "animator: looks: expected a list");
                return;
            }
            for (auto& l : v["looks"]) {
                checkKeys(l, path, "animator: look", {"flag", "frames", "fps"});
                if (!l.is_object()) continue;
                AnimLook look;
                look.flag = l.value("flag", "");
                look.flagHash = hashName(look.flag);
                look.fps = l.value("fps", 2.0f);
                if (look.flag.empty())
                    objectFault(path, "animator: look: flag: expected a flag name");
                if (l.contains("frames") && l["frames"].is_array())
                    for (auto& f : l["frames"]) {
                        std::string s = f.is_string() ? f.get<std::string>() : "";
                        if (!spriteExists(s))
                            objectFault(path, "animator: look '" + look.flag +
                                                  "': no sprite named '" + s + "'");
                        look.frames.push_back(s);
                    }
                else
                    objectFault(path, "animator: look '" + look.flag +
                                          "': frames: expected a list of sprites");
                a.declare(look.flag);
                a.looks.push_back(std::move(look));
            }
        }
    }

    void readAudio(Object& obj, const json& v, const std::string& path) {
        checkKeys(v, path, "audio", {"clip", "volume", "loop", "playOnShow"});
        auto& s = obj.addAudio();
        if (!v.is_object()) return;
        if (v.contains("clip")) {
            std::string n = v["clip"].is_string() ? v["clip"].get<std::string>() : "";
            if (!clipExists(n))
                objectFault(path, "audio: clip: no sound clip named '" + n + "'");
            else
                s.clip = engine_.clip(n);
        }
        if (v.contains("volume")) {
            if (!v["volume"].is_number())
                objectFault(path, "audio: volume: expected a number from 0 to 1");
            else
                s.volume = v["volume"].get<float>();
        }
        if (v.contains("loop")) s.loop = v["loop"].is_boolean() && v["loop"].get<bool>();
        if (v.contains("playOnShow"))
            s.playOnShow = v["playOnShow"].is_boolean() && v["playOnShow"].get<bool>();
    }

    void readComponent(Object& obj, const json& c, const std::string& path) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            objectFault(path, "components: each component needs a \"type\"");
            return;
        }
        std::string typeName = c["type"].get<std::string>();
        const TypeInfo* t = engine_.registry().type(typeName);
        if (!t) {
            objectFault(path, "unknown component '" + typeName + "'");
            return;
        }
        Component& comp = obj.add(t->create(), t);
        std::set<std::string> given;
        for (auto& [k, v] : c.items()) {
            if (k == "type" || k == "comment") continue;
            const FieldInfo* f = t->field(k);
            if (!f) {
                objectFault(path, typeName + "." + k + ": unknown field");
                continue;
            }
            if (!f->sceneSupplied || !f->load) {
                objectFault(path, typeName + "." + k + ": is run-time state, not set by scenes");
                continue;
            }
            given.insert(k);
            deferredFields_.push_back({&comp, f, path + ": " + typeName + "." + k, v});
        }
        for (auto& f : t->fields)
            if (f.sceneSupplied && f.required && !given.count(f.name))
                objectFault(path, typeName + "." + f.name + ": required field left empty");
    }

    void resolveDeferred() {
        for (auto& d : deferredFields_) {
            where_ = d.where;
            std::size_t before = faults_.size();
            d.field->load(*d.comp, d.value, *this);
            if (faults_.size() != before) continue;
            if (d.field->required && d.field->empty && d.field->empty(*d.comp))
                fault("required field left empty");
            else if (d.field->list && d.field->count && d.field->count(*d.comp) < d.field->minCount)
                fault("needs at least " + std::to_string(d.field->minCount) + " entries");
        }
        for (auto& d : deferredClicks_)
            bindClick(d);
        for (auto& d : deferredScroll_) {
            where_ = d.path + ": scroll: content";
            std::string p = d.value.is_string() ? d.value.get<std::string>() : "";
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
    std::string file_;
    std::string where_;
    json styles_ = json::object();
    std::vector<std::unique_ptr<Object>> roots_;
    std::vector<std::string> faults_;
    std::vector<DeferredField> deferredFields_;
    std::vector<DeferredRef> deferredClicks_;
    std::vector<DeferredRef> deferredScroll_;
};

void SceneLoader::Builder::bindClick(const DeferredRef& d) {
    where_ = d.path + ": button: onClick";
    std::string call, targetPath;
    if (d.value.is_string()) {
        call = d.value.get<std::string>();
    } else if (d.value.is_object() && d.value.contains("call") && d.value["call"].is_string()) {
        call = d.value["call"].get<std::string>();
        if (d.value.contains("target")) {
            if (!d.value["target"].is_string()) return fault("target: expected an object path");
            targetPath = d.value["target"].get<std::string>();
        }
    } else {
        return fault("expected \"Type.Method\" or {\"target\": path, \"call\": \"Type.Method\"}");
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
    return engine_.dataDir() + "/scenes/" + std::string(sceneName) + ".json";
}

std::vector<std::unique_ptr<Object>> SceneLoader::load(std::string_view sceneName) {
    std::string file = sceneFile(sceneName);
    std::string shown = "data/scenes/" + std::string(sceneName) + ".json";
    for (char c : sceneName)
        if (c == '/' || c == '\\' || c == '.') throw SceneError({shown + ": not a scene name"});
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SceneError({shown + ": no such scene file"});
    std::ostringstream ss;
    ss << in.rdbuf();
    return loadText(ss.str(), shown);
}

std::vector<std::unique_ptr<Object>> SceneLoader::loadText(const std::string& text,
                                                           const std::string& file) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        throw SceneError({file + ": " + describeOffset(text, e.byte > 0 ? e.byte - 1 : 0) +
                          ": malformed JSON (" + e.what() + ")"});
    }
    Builder b(engine_, file);
    return b.build(doc);
}

}  // namespace core
