// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's texts are English in the sources; the window reads Chinese through the zh_CN
// catalogue. Tests that compare Chinese texts install the catalogue of the build tree.
namespace Catalogue {

// Installs the zh_CN catalogue once; ends the test program when it is missing.
void installChinese();
// Takes it out again: the texts are the English sources then.
void removeChinese();

} // namespace Catalogue
