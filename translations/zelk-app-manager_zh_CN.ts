<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>App Manager</source>
        <translation>应用管理器</translation>
    </message>
</context>
<context>
    <name>AppManagerWidget</name>
    <message>
        <source>No application is selected.</source>
        <translation>未选中任何应用。</translation>
    </message>
    <message>
        <source>%1 is not installed: there is nothing to remove.</source>
        <translation>%1 未安装：没有可卸载的内容。</translation>
    </message>
    <message>
        <source>Checking…</source>
        <translation>正在检查…</translation>
    </message>
    <message>
        <source>Removing…</source>
        <translation>正在卸载…</translation>
    </message>
</context>
<context>
    <name>AptPlanDialog</name>
    <message>
        <source>%1 cannot be removed</source>
        <translation>无法卸载 %1</translation>
    </message>
    <message>
        <source>%1 cannot be installed</source>
        <translation>无法安装 %1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Remove %1?</source>
        <translation>卸载 %1？</translation>
    </message>
    <message>
        <source>Install %1?</source>
        <translation>安装 %1？</translation>
    </message>
    <message>
        <source>Package</source>
        <translation>软件包</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>注意</translation>
    </message>
    <message>
        <source>%1 of disk space will be freed.</source>
        <translation>将释放 %1 磁盘空间。</translation>
    </message>
    <message>
        <source>%1 will be downloaded.</source>
        <translation>将下载 %1。</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Removed (%1)</source>
        <translation>将被移除（%1）</translation>
    </message>
    <message>
        <source>Downgraded (%1)</source>
        <translation>将被降级（%1）</translation>
    </message>
    <message>
        <source>Upgraded (%1)</source>
        <translation>将被升级（%1）</translation>
    </message>
    <message>
        <source>Newly installed (%1)</source>
        <translation>将新安装（%1）</translation>
    </message>
    <message>
        <source>Essential</source>
        <translation>必要软件包</translation>
    </message>
    <message>
        <source>Priority %1</source>
        <translation>优先级 %1</translation>
    </message>
    <message>
        <source>This program</source>
        <translation>本程序</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>桌面</translation>
    </message>
    <message>
        <source>Packages the system needs are among them (marked Essential, or of priority required or important): without them it may no longer start or be updated.</source>
        <translation>其中有系统所需的软件包（标记为 Essential，或优先级为 required、important）：没有它们，系统可能无法启动或更新。</translation>
    </message>
    <message>
        <source>This program or the libraries it runs on are among them: it will stop working.</source>
        <translation>其中有本程序或它所依赖的库：本程序将无法再运行。</translation>
    </message>
    <message>
        <source>Packages of the desktop are among them: the desktop session may no longer start.</source>
        <translation>其中有桌面环境的软件包：桌面会话可能无法再启动。</translation>
    </message>
    <message>
        <source>APT refuses this. It says:
%1</source>
        <translation>APT 拒绝执行。它的说明：
%1</translation>
    </message>
    <message>
        <source>APT refuses to remove essential packages without a typed confirmation: %1.
It says: WARNING: The following essential packages will be removed. This should NOT be done unless you know exactly what you are doing!</source>
        <translation>APT 不会在没有手动输入确认的情况下卸载必要软件包：%1。
它的说明：WARNING: The following essential packages will be removed. This should NOT be done unless you know exactly what you are doing!</translation>
    </message>
    <message>
        <source>There is nothing to do. APT says:
%1</source>
        <translation>无需执行任何操作。APT 的说明：
%1</translation>
    </message>
    <message>
        <source>%1 is not installed: there is nothing to remove.</source>
        <translation>%1 未安装：没有可卸载的内容。</translation>
    </message>
    <message>
        <source>There is nothing to do.</source>
        <translation>无需执行任何操作。</translation>
    </message>
    <message>
        <source>Removed: %1.</source>
        <translation>已卸载：%1。</translation>
    </message>
    <message>
        <source>Done: %1.</source>
        <translation>已完成：%1。</translation>
    </message>
    <message>
        <source>%1 %2 failed. APT says:
%3</source>
        <translation>%1 %2 失败。APT 的说明：
%3</translation>
    </message>
    <message>
        <source>The authorisation was refused or cancelled: nothing was changed.</source>
        <translation>授权被拒绝或已取消：系统未做任何更改。</translation>
    </message>
    <message>
        <source>%1 is not installed: nothing was changed.</source>
        <translation>%1 未安装：系统未做任何更改。</translation>
    </message>
    <message>
        <source>The system changed after the plan was shown: APT would now do something else, so nothing was changed. Try again to see the new plan.</source>
        <translation>显示计划之后系统已发生变化：APT 现在要执行的操作与确认的不同，因此未做任何更改。请重试以查看新的计划。</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>卸载</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>安装</translation>
    </message>
</context>
<context>
    <name>AptRun</name>
    <message>
        <source>Not a package name: %1</source>
        <translation>不是软件包名：%1</translation>
    </message>
    <message>
        <source>apt-get ended with exit code %1</source>
        <translation>apt-get 以退出码 %1 结束</translation>
    </message>
</context>
<context>
    <name>AppManagerJob</name>
    <message>
        <source>The program %1, which asks for administrator rights, cannot be run: %2</source>
        <translation>无法运行用于获取管理员权限的程序 %1：%2</translation>
    </message>
    <message>
        <source>Administrator rights were not granted: the authorisation was refused or cancelled.</source>
        <translation>未获得管理员权限：授权被拒绝或已取消。</translation>
    </message>
    <message>
        <source>The build with administrator rights failed (status %1).</source>
        <translation>以管理员权限构建失败（状态 %1）。</translation>
    </message>
</context>
<context>
    <name>PackageBuilder</name>
    <message>
        <source>No application is shown, so there is no package to build.</source>
        <translation>当前没有显示任何应用，因此没有可构建的安装包。</translation>
    </message>
    <message>
        <source>“%1” is not a package name.</source>
        <translation>“%1”不是有效的软件包名。</translation>
    </message>
    <message>
        <source>There is no usable home folder (HOME is unset or names no folder), so there is no place for the package file.</source>
        <translation>没有可用的主目录（HOME 未设置或不是一个目录），安装包无处存放。</translation>
    </message>
    <message>
        <source>No staging folder can be made in %1.</source>
        <translation>无法在 %1 中创建暂存目录。</translation>
    </message>
    <message>
        <source>The program %1 is missing; it comes with the package of the same name.</source>
        <translation>缺少程序 %1，请安装同名软件包。</translation>
    </message>
    <message>
        <source>The dpkg status file %1 cannot be read.</source>
        <translation>无法读取 dpkg 状态文件 %1。</translation>
    </message>
    <message>
        <source>%1 is not installed: there are no installed files to build a package from.</source>
        <translation>%1 未安装：没有可用于构建安装包的已安装文件。</translation>
    </message>
    <message>
        <source>%1 is not fully installed (dpkg reports “%2”), so a package built now could miss files or scripts. Finish its installation first, for instance with “sudo dpkg --configure -a”.</source>
        <translation>%1 未完整安装（dpkg 报告“%2”），现在构建的安装包可能缺少文件或脚本。请先完成安装，例如运行“sudo dpkg --configure -a”。</translation>
    </message>
    <message>
        <source>The control file %1 cannot be written.</source>
        <translation>无法写入控制文件 %1。</translation>
    </message>
    <message>
        <source>The folder %1 cannot be staged: %2</source>
        <translation>无法暂存目录 %1：%2</translation>
    </message>
    <message>
        <source>The list of files to stage cannot be written in %1.</source>
        <translation>无法在 %1 中写入待暂存文件列表。</translation>
    </message>
    <message>
        <source>Copying the installed files failed.</source>
        <translation>复制已安装文件失败。</translation>
    </message>
    <message>
        <source>%1 cannot be staged as %2: %3</source>
        <translation>无法将 %1 暂存为 %2：%3</translation>
    </message>
    <message>
        <source>%1 cannot be looked at: %2</source>
        <translation>无法读取 %1 的属性：%2</translation>
    </message>
    <message>
        <source>The owners of the staged files cannot be written in %1.</source>
        <translation>无法在 %1 中写入暂存文件的属主信息。</translation>
    </message>
    <message>
        <source>The folder %1 cannot be made.</source>
        <translation>无法创建目录 %1。</translation>
    </message>
    <message>
        <source>No file can be written in %1: %2</source>
        <translation>无法在 %1 中写入文件：%2</translation>
    </message>
    <message>
        <source>dpkg-deb ended with status %1 without a package file.</source>
        <translation>dpkg-deb 以状态 %1 结束，未生成安装包文件。</translation>
    </message>
    <message>
        <source>dpkg-deb could not be started.</source>
        <translation>无法启动 dpkg-deb。</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message numerus="yes">
        <source>%n of the package&apos;s files cannot be read with your rights; without them the package would be incomplete.</source>
        <translation>
            <numerusform>该软件包有 %n 个文件无法以您的权限读取；缺少它们，安装包将不完整。</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PkgBuildDlg</name>
    <message>
        <source>Build with administrator rights</source>
        <translation>以管理员权限构建</translation>
    </message>
    <message>
        <source>Waiting for the build to start…</source>
        <translation>正在等待构建开始…</translation>
    </message>
    <message>
        <source>Reading what dpkg keeps for the package…</source>
        <translation>正在读取 dpkg 中该软件包的信息…</translation>
    </message>
    <message>
        <source>Copying the installed files: %1 of %2</source>
        <translation>正在复制已安装文件：%1/%2</translation>
    </message>
    <message>
        <source>Compressing the package file (dpkg-deb)…</source>
        <translation>正在压缩安装包文件（dpkg-deb）…</translation>
    </message>
    <message>
        <source>Building with administrator rights…</source>
        <translation>正在以管理员权限构建…</translation>
    </message>
    <message>
        <source>Written: %1</source>
        <translation>已生成：%1</translation>
    </message>
    <message>
        <source>The administrator may read them: with administrator rights the whole package is built, and the file is yours all the same.</source>
        <translation>管理员可以读取这些文件：以管理员权限可构建完整的安装包，生成的文件仍归您所有。</translation>
    </message>
    <message>
        <source>Asking for administrator rights…</source>
        <translation>正在请求管理员权限…</translation>
    </message>
</context>
<context>
    <name>RebuildCommand</name>
    <message>
        <source>The package file cannot be written in %1: %2</source>
        <translation>无法在 %1 中写入安装包文件：%2</translation>
    </message>
    <message>
        <source>usage: zelk-app-manager-rebuild &lt;package&gt;[:&lt;architecture&gt;] &lt;absolute folder&gt;</source>
        <translation>用法：zelk-app-manager-rebuild &lt;软件包&gt;[:&lt;架构&gt;] &lt;绝对路径目录&gt;</translation>
    </message>
    <message>
        <source>The folder %1 cannot be opened: %2</source>
        <translation>无法打开目录 %1：%2</translation>
    </message>
    <message>
        <source>The folder %1 does not belong to the user who asked for the package.</source>
        <translation>目录 %1 不属于请求该安装包的用户。</translation>
    </message>
    <message>
        <source>No folder can be made in %1: %2</source>
        <translation>无法在 %1 中创建目录：%2</translation>
    </message>
</context>
</TS>
