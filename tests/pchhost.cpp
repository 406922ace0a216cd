// SPDX-License-Identifier: GPL-3.0-or-later
// Nothing of its own: the target that compiles the widget tests' precompiled headers
// (tests/CMakeLists.txt) needs one source file.
