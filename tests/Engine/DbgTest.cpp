/*
 * Prints the tables ResumableProgram builds for the code in the DBG_CODE environment variable,
 * then runs that code and prints its outcome and log; nothing is asserted, so the output is read
 * by eye.
 */
#include "LuaTestApi.h"
#include "Engine/ScriptRewriter.h"
#include <gtest/gtest.h>
#include <iostream>
using namespace LuaTest;
class Dbg : public LuaFixture {};
TEST_F(Dbg, X) {
  const char* code = getenv("DBG_CODE");
  QEN::StringArray lines = QEN::SplitString(code, "\n");
  QEN::ResumableProgram p(lines);
  for (size_t i = 0; i < p.mLines.size(); ++i) std::cout << i << " [" << p.mLines[i] << "] k" << p.mKinds[i] << " n" << p.mNextLines[i] << " e" << p.mElseLines[i] << " f" << int(p.mShapes[i].form) << "\n";
  QEN::ScriptContext& c = Run(code);
  std::cout << "failed " << c.mFailed << " return " << c.mReturn.ToString() << "\n" << m_log.Text() << "\n";
}
