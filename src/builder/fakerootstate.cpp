// SPDX-License-Identifier: GPL-3.0-or-later
#include "builder/fakerootstate.h"

// Appends one record line per call to the text that data() returns. Device, inode and link count
// come from staged, while type and mode, owner, group and rdev come from installed; the device is
// hexadecimal, the mode octal, the rest decimal.
void FakerootState::add(const struct stat &staged, const struct stat &installed)
{
    // faked's own line: dev=%llx,ino=%llu,mode=%llo,uid=%llu,gid=%llu,nlink=%llu,rdev=%llu
    m_data += "dev=" + QByteArray::number(qulonglong(staged.st_dev), 16);
    m_data += ",ino=" + QByteArray::number(qulonglong(staged.st_ino));
    m_data += ",mode=" + QByteArray::number(qulonglong(installed.st_mode), 8);
    m_data += ",uid=" + QByteArray::number(qulonglong(installed.st_uid));
    m_data += ",gid=" + QByteArray::number(qulonglong(installed.st_gid));
    m_data += ",nlink=" + QByteArray::number(qulonglong(staged.st_nlink));
    m_data += ",rdev=" + QByteArray::number(qulonglong(installed.st_rdev)) + '\n';
}
