// Objects of registered classes: construction, method calls and properties.
#include <cstring>

#include "internal.h"

namespace emu {

namespace {

// Constructors are the methods named as the class, and no other method is.
const Method* constructorFor(const ClassInfo& info, const std::vector<Value>& args) {
  return findMethod(info, info.name, args);
}

// A constructor's name gives null, so a constructor cannot be run again on an existing object
// through call.
const Method* nonConstructor(const ClassInfo& info, std::string_view name, const std::vector<Value>& args) {
  const Method* m = findMethod(info, name, args);
  return m && !m->constructor ? m : nullptr;
}

}  // namespace

// Everything that can be refused is checked before newInstance, so a null result leaves no
// half-built object behind. That covers an unknown class, arguments that fit no constructor and
// arguments that do not fit the words.
HostObject Host::construct(const std::string& className, const std::vector<Value>& args) {
  Impl& d = *impl_;
  int index = -1;
  for (size_t i = 0; i < d.classes.size(); ++i)
    if (equalIgnoringCase(d.classes[i].name, className)) index = static_cast<int>(i);
  if (index < 0) return nullptr;
  const Method* constructor = constructorFor(d.classes[static_cast<size_t>(index)], args);
  // The zero keeps the first place until the object exists. With the single argument 5 the words
  // are 0, 5 and then, once the instance is made, handle, 5.
  Words words{0};  // the object's handle goes first
  // A class without a matching constructor can still be created, but only with no arguments.
  if ((!constructor && !args.empty()) || !packArguments(args, &words)) return nullptr;

  ObjectRecord* o = d.newInstance(index);
  words.w[0] = word(o->handle());
  // The class constructor runs before the declared one and receives the handle alone. The guards
  // are checked after each, so that damage is put down to the routine that did it.
  if (void* classConstructor = d.classConstructors[static_cast<size_t>(index)]) {
    invoke(classConstructor, Type::Void, {words.w[0]});
    d.checkGuards(*o, "the class constructor");
  }
  if (constructor) {
    invoke(constructor->function, Type::Void, words);
    d.checkGuards(*o, [&] { return "constructor \"" + constructor->declaration + "\""; });
  }
  return o->handle();
}

// An empty result means that the routine was not run: the object is not live, its class is gone,
// no method fits or the arguments do not. A bad return value is reported as a contract failure but
// still handed back.
std::optional<Value> Host::call(HostObject object, std::string_view method, const std::vector<Value>& args) {
  Impl& d = *impl_;
  ObjectRecord* o = d.liveObject(object);
  const ClassInfo* info = o ? d.classOf(*o) : nullptr;
  if (!info) return std::nullopt;
  const Method* m = nonConstructor(*info, method, args);
  Words words{word(object)};
  if (!m || !packArguments(args, &words)) return std::nullopt;

  Raw raw = invoke(m->function, m->result, words);
  d.checkGuards(*o, [m] { return "\"" + m->declaration + "\""; });

  Value v;
  v.type = m->result;
  // Worked out for every result type, but it means something only for those returned as handles.
  void* handle = reinterpret_cast<void*>(static_cast<uintptr_t>(raw.word));
  auto wrongHandle = [&](const char* wanted) {
    d.contractFailure("\"" + m->declaration + "\" returned " + d.describeHandle(handle) + ", not a live " +
                      wanted);
  };
  switch (m->result) {
    case Type::Void: break;
    case Type::Integer: v.i = static_cast<int32_t>(raw.word); break;
    case Type::Double: v.d = raw.d; break;
    case Type::Boolean:
      // A returned byte of 2 gives b true and i 2, and is reported, since only 0 and 1 are proper
      // booleans.
      v.i = static_cast<int32_t>(raw.word);  // the byte as returned
      v.b = raw.word != 0;
      if (raw.word > 1) d.contractFailure("\"" + m->declaration + "\" returned the boolean byte " + hex(raw.word));
      break;
    case Type::String:
      v.p = handle;
      // Null is an acceptable result here and for the other handle types; only a handle that is
      // not null must be live.
      if (handle && !d.liveString(handle)) wrongHandle("string");
      break;
    case Type::FolderItem: {
      v.p = handle;
      ObjectRecord* r = d.liveObject(handle);
      if (handle && (!r || r->kind != ObjectKind::FolderItem)) wrongHandle("folder item");
      break;
    }
    case Type::MemoryBlock:
      v.p = handle;
      // Any live object passes, whatever its kind, whereas a folder item must also be of its own
      // kind.
      if (handle && !d.liveObject(handle)) wrongHandle("object");
      break;
    case Type::Object: {
      v.p = handle;
      ObjectRecord* r = d.liveObject(handle);
      // An object result must be an instance of the same class as the object called, since Object
      // in a declaration stands for the declaring class.
      if (handle && (!r || r->kind != ObjectKind::Instance || !equalIgnoringCase(r->className, info->name)))
        wrongHandle(info->name.c_str());
      break;
    }
  }
  return v;
}

// The text is copied before the returned string is released, so the caller has nothing to free.
// The method has already run when its result proves not to be a string, so an empty result does
// not mean that nothing happened.
std::optional<std::string> Host::callString(HostObject object, std::string_view method,
                                            const std::vector<Value>& args) {
  std::optional<Value> v = call(object, method, args);
  if (!v || v->type != Type::String || !v->p) return std::nullopt;
  std::string text = utf8(v->p);
  release(v->p);
  return text;
}

Value Host::property(HostObject object, const std::string& name) const {
  Impl& d = *impl_;
  ObjectRecord* o = d.liveObject(object);
  const ClassInfo* info = o ? d.classOf(*o) : nullptr;
  if (!info) return Value{};
  for (const Property& p : info->properties) {
    if (!equalIgnoringCase(p.name, name)) continue;
    Value v;
    v.type = p.type;
    // The parameter has two meanings. With kHostAccess it is the field's offset in the instance
    // data; otherwise it is the second word passed to the routine, after the handle. A zero
    // routine gives an empty Value.
    if (p.readRoutine != kHostAccess) {
      if (!p.readRoutine) return Value{};
      Raw raw = invoke(reinterpret_cast<void*>(static_cast<uintptr_t>(p.readRoutine)), p.type,
                       {word(object), p.parameter});
      d.checkGuards(*o, [&p] { return "the read routine of " + p.name; });
      // All the members are filled from the raw result, and the type says which one counts.
      v.i = static_cast<int32_t>(raw.word);
      v.b = raw.word != 0;
      v.d = raw.d;
      v.p = reinterpret_cast<void*>(static_cast<uintptr_t>(raw.word));
      return v;
    }
    const uint8_t* field = o->data() + p.parameter;
    switch (p.type) {
      case Type::Integer: std::memcpy(&v.i, field, 4); break;
      case Type::Boolean: v.b = *field != 0; v.i = *field; break;
      case Type::Double: std::memcpy(&v.d, field, 8); break;
      // The handle is copied out without a retain, so the caller gets no reference of its own.
      default: std::memcpy(&v.p, field, 4); break;
    }
    return v;
  }
  return Value{};
}

// Name and type must both match, with no conversion: an integer given for a double property
// changes nothing. No outcome is reported to the caller.
void Host::setProperty(HostObject object, const std::string& name, Value v) {
  Impl& d = *impl_;
  ObjectRecord* o = d.liveObject(object);
  const ClassInfo* info = o ? d.classOf(*o) : nullptr;
  if (!info) return;
  for (const Property& p : info->properties) {
    if (!equalIgnoringCase(p.name, name) || p.type != v.type) continue;
    if (p.writeRoutine != kHostAccess) {
      Words words{word(object), p.parameter};
      // With a zero write routine the value is dropped and the field stays as it was.
      if (p.writeRoutine && packArguments({v}, &words)) {
        invoke(reinterpret_cast<void*>(static_cast<uintptr_t>(p.writeRoutine)), Type::Void, words);
        d.checkGuards(*o, [&p] { return "the write routine of " + p.name; });
      }
      return;
    }
    uint8_t* field = o->data() + p.parameter;
    switch (p.type) {
      case Type::Integer: std::memcpy(field, &v.i, 4); break;
      case Type::Boolean: *field = v.b ? 1 : 0; break;
      case Type::Double: std::memcpy(field, &v.d, 8); break;
      default: {
        // The field holds a reference of its own, as a locked handle would.
        void* old = nullptr;
        std::memcpy(&old, field, 4);
        // The new handle is retained before the old one is released. If both are the same and the
        // field held the last reference, the other order would destroy the object while storing
        // it.
        d.retain(v.p, Caller::Host);
        std::memcpy(field, &v.p, 4);
        d.release(old, Caller::Host);
        break;
      }
    }
    return;
  }
}

// Gives null for anything but an instance of a class, such as a folder item.
uint8_t* Host::instanceData(HostObject object) const {
  ObjectRecord* o = impl_->anyObject(object);
  return o && o->kind == ObjectKind::Instance ? o->data() : nullptr;
}

}  // namespace emu
