// A registered class's texts compared with its contract's: a host matches
// names loosely, but the contract quotes each text exactly, so a plugin that
// drifts from it is caught here.
#include "internal.h"

namespace emu {

namespace {

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

void State::compareTexts(const ClassInfo& info) {
  const ClassTexts* contract = nullptr;
  for (const ClassTexts& c : config.contracts)
    if (equalIgnoringCase(c.name, info.name)) contract = &c;
  if (!contract) return;
  heldTo = *contract;
  auto differs = [&](const std::string& where, const std::string& got, const std::string& want) {
    if (got != want) contractFailure(info.name + " " + where + ": " + quoted(got) + ", not " + quoted(want));
  };
  differs("class name", info.name, contract->name);

  if (info.properties.size() != contract->properties.size())
    contractFailure(info.name + ": " + std::to_string(info.properties.size()) + " property rows, not " +
                    std::to_string(contract->properties.size()));
  for (size_t i = 0; i < info.properties.size() && i < contract->properties.size(); ++i) {
    std::string row = "property row " + std::to_string(i + 1);
    differs(row + " name", info.properties[i].name, contract->properties[i].name);
    differs(row + " type", info.properties[i].typeName, contract->properties[i].typeName);
  }

  if (info.methods.size() != contract->declarations.size())
    contractFailure(info.name + ": " + std::to_string(info.methods.size()) + " method rows, not " +
                    std::to_string(contract->declarations.size()));
  for (size_t i = 0; i < info.methods.size() && i < contract->declarations.size(); ++i)
    differs("method row " + std::to_string(i + 1), info.methods[i].declaration, contract->declarations[i]);
}

}  // namespace emu
