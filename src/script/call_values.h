// The system values the interpreter answers: @Result, @ParamCount, @ParamStr and @Sender.
#pragma once

namespace mira {

class TCallMan;
class TParamCollection;

// Registers them with the store; the call manager must outlive the store's use of them.
void RegisterCallValues(TParamCollection& store, TCallMan& calls);

}  // namespace mira
