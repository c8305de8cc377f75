// Where message windows read a text-insert command's text again: the script pages of the game's
// files, the four most recently asked for kept loaded.
#pragma once
#include "components/component_context.h"

namespace mira {

class TVrFileManager;
TMessageTextSource MakeMessageTextSource(TVrFileManager& files);

}  // namespace mira
