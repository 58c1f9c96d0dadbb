// The host functions the plugin uses, one row each:
//   X(name, result, parameters, arguments, result when the host lacks it, kept in a slot)
// RegisterPluginVersion is asked for once at start-up and used at once, never kept.
#pragma once

// clang-format off
#define FLZ_HOST_FUNCTIONS(X) \
  X(RegisterPluginVersion,  void,       (int32_t version),                            (version),           void(),  false) \
  X(PluginRegisterClass,    void,       (ClassDefinition * definition),               (definition),        void(),  true)  \
  X(REALGetRBVersion,       double,     (),                                           (),                  0.0,     true)  \
  X(REALBuildString,        HostString, (const char* bytes, int32_t length),          (bytes, length),     nullptr, true)  \
  X(REALSetStringEncoding,  void,       (HostString s, uint32_t encoding),            (s, encoding),       void(),  true)  \
  X(REALConvertString,      HostString, (HostString s, uint32_t encoding),            (s, encoding),       nullptr, true)  \
  X(REALGetFontEncoding,    uint32_t,   (const char* font),                           (font),              0u,      true)  \
  X(REALUnlockString,       void,       (HostString s),                               (s),                 void(),  true)  \
  X(REALLockObject,         void,       (HostObject object),                          (object),            void(),  true)  \
  X(REALUnlockObject,       void,       (HostObject object),                          (object),            void(),  true)  \
  X(REALpathFromFolderItem, HostString, (HostObject item),                            (item),              nullptr, true)  \
  X(FolderItemFromPath,     HostObject, (const char* path),                           (path),              nullptr, true)  \
  X(REALLoadGlobalMethod,   void*,      (const char* module, const char* prototype),  (module, prototype), nullptr, true)
// clang-format on
