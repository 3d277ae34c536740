// Registration of the GlueGame test module: its types by hand, its members generated from GlueGame.xml.
#pragma once

namespace GlueGame {

void RegisterTypes();
void RegisterMembers();

} // namespace GlueGame
