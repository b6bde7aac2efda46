#pragma once
// Shared by the tests of the windows.

#include <QString>

namespace ramiflor::test {

// The scratch folder of this test run (settings and files of the tests live below it).
QString ScratchFolder();

}  // namespace ramiflor::test
