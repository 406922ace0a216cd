<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AppListModel</name>
    <message>
        <source>%1   %2 → %3</source>
        <translation>%1   %2 → %3</translation>
    </message>
    <message>
        <source> · security update</source>
        <translation> · 安全更新</translation>
    </message>
    <message>
        <source> · held, not upgraded</source>
        <translation> · 已锁定，不升级</translation>
    </message>
    <message>
        <source>%1 (held)</source>
        <translation>%1（已锁定）</translation>
    </message>
    <message>
        <source>%1 (not needed)</source>
        <translation>%1（已不需要）</translation>
    </message>
    <message>
        <source>%1 (configuration left)</source>
        <translation>%1（残留配置）</translation>
    </message>
    <message>
        <source>%1 — %2</source>
        <translation>%1 — %2</translation>
    </message>
</context>
<context>
    <name>AppManagerJob</name>
    <message>
        <source>The program %1, which asks for administrator rights, cannot be run: %2</source>
        <translation>无法运行请求管理员权限的程序 %1：%2</translation>
    </message>
    <message>
        <source>Administrator rights were not granted: the authorisation was refused or cancelled.</source>
        <translation>未获得管理员权限：授权被拒绝或已取消。</translation>
    </message>
    <message>
        <source>The build with administrator rights failed (status %1).</source>
        <translation>以管理员权限构建失败（状态 %1）。</translation>
    </message>
    <message>
        <source>Administrator rights could not be asked for: no authentication agent, or polkit is not running.</source>
        <translation>无法请求管理员权限：没有身份验证代理，或 polkit 未运行。</translation>
    </message>
</context>
<context>
    <name>AppManagerModel</name>
    <message>
        <source>The application store cannot be reached: %1</source>
        <translation>无法连接应用商店：%1</translation>
    </message>
    <message>
        <source>The application store (D-Bus service com.home.appstore.client) did not answer: %1</source>
        <translation>应用商店（D-Bus 服务 com.home.appstore.client）没有响应：%1</translation>
    </message>
    <message>
        <source>exit code %1</source>
        <translation>退出码 %1</translation>
    </message>
</context>
<context>
    <name>AppManagerWidget</name>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>%1 is using the package system; waiting…</source>
        <translation>%1 正在使用软件包系统；正在等待…</translation>
    </message>
    <message>
        <source>No application is selected.</source>
        <translation>未选中任何应用。</translation>
    </message>
    <message>
        <source>%1 is not installed: there is nothing to remove.</source>
        <translation>%1 未安装：没有可卸载的内容。</translation>
    </message>
    <message>
        <source>Reload all application information</source>
        <translation>重载所有应用信息</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>Display category</source>
        <translation>展示类别</translation>
    </message>
    <message>
        <source>All applications</source>
        <translation>全部应用</translation>
    </message>
    <message>
        <source>Installed applications</source>
        <translation>已安装应用</translation>
    </message>
    <message>
        <source>Applications with a window</source>
        <translation>界面应用</translation>
    </message>
    <message>
        <source>Recently installed</source>
        <translation>最近安装</translation>
    </message>
    <message>
        <source>Search result</source>
        <translation>搜索结果</translation>
    </message>
    <message>
        <source>999 applications in total</source>
        <translation>共999个应用</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Uninstall</source>
        <translation>卸载</translation>
    </message>
    <message>
        <source>View in the App Store</source>
        <translation>在应用商店中查看</translation>
    </message>
    <message>
        <source>Get the package online</source>
        <translation>在线获取安装包</translation>
    </message>
    <message>
        <source>Get the package offline</source>
        <translation>离线获取安装包</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>正在加载</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>重载</translation>
    </message>
    <message>
        <source>Applications</source>
        <translation>应用列表</translation>
    </message>
    <message>
        <source>Number of applications</source>
        <translation>应用数量</translation>
    </message>
    <message>
        <source>Application icon</source>
        <translation>应用图标</translation>
    </message>
    <message>
        <source>Application name</source>
        <translation>应用名</translation>
    </message>
    <message>
        <source>Shown pane</source>
        <translation>显示的窗格</translation>
    </message>
    <message>
        <source>Installed files</source>
        <translation>安装的文件</translation>
    </message>
    <message>
        <source>Application list</source>
        <translation>应用列表区</translation>
    </message>
    <message>
        <source>Shown application</source>
        <translation>当前应用</translation>
    </message>
    <message>
        <source>%1
Version %2
%3</source>
        <translation>%1
版本：%2
%3</translation>
    </message>
    <message>
        <source>Installed</source>
        <translation>已安装</translation>
    </message>
    <message>
        <source>Not installed</source>
        <translation>未安装</translation>
    </message>
    <message>
        <source>%1: %2 in total</source>
        <translation>%1：共%2个</translation>
    </message>
    <message>
        <source>%1 has no command to start it with.</source>
        <translation>%1 没有可用于启动的命令。</translation>
    </message>
    <message>
        <source>%1 runs in a terminal, and no terminal emulator (x-terminal-emulator) is installed.</source>
        <translation>%1 需要在终端中运行，但没有安装终端模拟器（x-terminal-emulator）。</translation>
    </message>
    <message>
        <source>%1 could not be started: %2</source>
        <translation>无法启动 %1：%2</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>安装</translation>
    </message>
    <message>
        <source>No repository offers this package.</source>
        <translation>没有仓库提供此软件包。</translation>
    </message>
    <message>
        <source>Installs version %1.</source>
        <translation>安装版本 %1。</translation>
    </message>
    <message>
        <source>Installs version %1 from %2.</source>
        <translation>从 %2 安装版本 %1。</translation>
    </message>
    <message>
        <source>Checking what this changes…</source>
        <translation>正在检查此操作会改动什么…</translation>
    </message>
    <message>
        <source>No repository offers %1: there is nothing to install.</source>
        <translation>没有仓库提供 %1：没有可安装的内容。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; &quot;%2&quot; is not a package name and version that can be installed.</source>
        <translation>“%1” “%2” 不是可以安装的软件包名和版本。</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>More</source>
        <translation>更多</translation>
    </message>
    <message>
        <source>More actions</source>
        <translation>更多操作</translation>
    </message>
    <message>
        <source>The application store could not be opened.</source>
        <translation>无法打开应用商店。</translation>
    </message>
    <message>
        <source>This package is not installed: none of its files are on this system.</source>
        <translation>此软件包未安装：系统中没有它的文件。</translation>
    </message>
    <message>
        <source>dpkg lists no files for this package.</source>
        <translation>dpkg 未列出此软件包的任何文件。</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>可更新应用</translation>
    </message>
    <message>
        <source>None of the chosen packages can be upgraded: held packages are not offered.</source>
        <translation>所选的软件包都不能升级：已锁定的软件包不提供升级。</translation>
    </message>
    <message>
        <source>Nothing can be upgraded.</source>
        <translation>没有可升级的软件包。</translation>
    </message>
    <message>
        <source>Leftovers</source>
        <translation>可清理</translation>
    </message>
    <message>
        <source>Hold at this version</source>
        <translation>锁定版本</translation>
    </message>
    <message>
        <source>Release the hold</source>
        <translation>解除锁定</translation>
    </message>
    <message>
        <source>%1 is on hold: upgrades leave it at its version.</source>
        <translation>%1 已锁定：升级时保持其当前版本。</translation>
    </message>
    <message>
        <source>%1 is no longer on hold: it is upgraded again.</source>
        <translation>%1 已解除锁定：升级时会再次升级它。</translation>
    </message>
    <message>
        <source>%1 could not be held.</source>
        <translation>无法锁定 %1。</translation>
    </message>
    <message>
        <source>%1 could not be released.</source>
        <translation>无法解除锁定 %1。</translation>
    </message>
    <message>
        <source>Newest installed first</source>
        <translation>最新安装的在前</translation>
    </message>
    <message>
        <source>The log names packages or versions that cannot be handed to APT.</source>
        <translation>日志中的软件包名或版本无法交给 APT。</translation>
    </message>
    <message>
        <source>Take back the changes of %1?</source>
        <translation>撤销 %1 的变更？</translation>
    </message>
    <message>
        <source>Take back</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>This run changed no version: there is nothing to take back.</source>
        <translation>这次变更没有改变任何版本，没有可撤销的内容。</translation>
    </message>
    <message>
        <source>The marked changes name something that is not a package: nothing was planned.</source>
        <translation>标记的更改中有不是软件包的内容：未做任何规划。</translation>
    </message>
</context>
<context>
    <name>AptDebconf</name>
    <message>
        <source>Debconf&apos;s passthrough front end is not installed (debconf, debconf-i18n)</source>
        <translation>debconf 的 passthrough 前端未安装（debconf、debconf-i18n）</translation>
    </message>
    <message>
        <source>The socket for debconf could not be made: %1</source>
        <translation>无法创建 debconf 的套接字：%1</translation>
    </message>
    <message>
        <source>%1: debconf&apos;s questions took their defaults.</source>
        <translation>%1：debconf 的问题采用了默认值。</translation>
    </message>
    <message>
        <source>Debconf&apos;s questions left unanswered took their defaults: %1.</source>
        <translation>未回答的 debconf 问题采用了默认值：%1。</translation>
    </message>
</context>
<context>
    <name>AptOutcomeDetails</name>
    <message>
        <source>Done: %1</source>
        <translation>已完成：%1</translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation>失败：%1</translation>
    </message>
    <message>
        <source>APT would now remove: %1</source>
        <translation>APT 现在会卸载：%1</translation>
    </message>
    <message>
        <source>APT would now install: %1</source>
        <translation>APT 现在会安装：%1</translation>
    </message>
    <message>
        <source>APT would now upgrade: %1</source>
        <translation>APT 现在会升级：%1</translation>
    </message>
    <message>
        <source>APT would now downgrade: %1</source>
        <translation>APT 现在会降级：%1</translation>
    </message>
</context>
<context>
    <name>AptPlanDialog</name>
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
        <source>Held</source>
        <translation>已锁定</translation>
    </message>
    <message>
        <source>Held packages will be changed: %1. They stay held afterwards.</source>
        <translation>将更改已锁定（保持）的软件包：%1。之后它们仍保持锁定。</translation>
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
    <message>
        <source>Nothing needs to be downloaded.</source>
        <translation>无需下载任何内容。</translation>
    </message>
    <message>
        <source>%1 of additional disk space will be used.</source>
        <translation>将额外占用 %1 磁盘空间。</translation>
    </message>
    <message>
        <source>Installed: %1.</source>
        <translation>已安装：%1。</translation>
    </message>
    <message>
        <source>Install %1 %2?</source>
        <translation>安装 %1 %2？</translation>
    </message>
    <message>
        <source>Downgrade %1 from %2 to %3?</source>
        <translation>将 %1 从 %2 降级到 %3？</translation>
    </message>
    <message>
        <source>Upgrade %1 from %2 to %3?</source>
        <translation>将 %1 从 %2 升级到 %3？</translation>
    </message>
    <message>
        <source>Downgrade</source>
        <translation>降级</translation>
    </message>
    <message>
        <source>Upgrade</source>
        <translation>升级</translation>
    </message>
    <message>
        <source>This is a downgrade: %1 will be replaced by an older version. Debian does not test downgrades; settings or data that the newer version wrote may not work with the older one.</source>
        <translation>这是一次降级：%1 将被较旧的版本替换。Debian 不测试降级；较新版本写下的设置或数据可能无法被旧版本使用。</translation>
    </message>
    <message numerus="yes">
        <source>This also removes %n package(s): %1.</source>
        <translation>
            <numerusform>还会卸载 %n 个软件包：%1。</numerusform>
        </translation>
    </message>
    <message>
        <source>Cancelled while downloading: nothing was changed.</source>
        <translation>已在下载时取消：没有任何改动。</translation>
    </message>
    <message numerus="yes">
        <source>Upgrade %n package(s)?</source>
        <translation>
            <numerusform>升级 %n 个软件包？</numerusform>
        </translation>
    </message>
    <message>
        <source>Kept back (%1)</source>
        <translation>保持不变（%1）</translation>
    </message>
    <message>
        <source>Security update</source>
        <translation>安全更新</translation>
    </message>
    <message>
        <source>Not changed: %1</source>
        <translation>不变更：%1</translation>
    </message>
    <message>
        <source>Upgraded: %1.</source>
        <translation>已升级：%1。</translation>
    </message>
    <message>
        <source>installed %1</source>
        <translation>已安装 %1</translation>
    </message>
    <message>
        <source>upgraded %1</source>
        <translation>已升级 %1</translation>
    </message>
    <message>
        <source>downgraded %1</source>
        <translation>已降级 %1</translation>
    </message>
    <message>
        <source>removed %1</source>
        <translation>已卸载 %1</translation>
    </message>
    <message>
        <source>Done.</source>
        <translation>已完成。</translation>
    </message>
    <message>
        <source>Done: %1.</source>
        <translation>已完成：%1。</translation>
    </message>
    <message>
        <source>%1 (removed)</source>
        <translation>%1（卸载）</translation>
    </message>
    <message>
        <source>Changes made: %1.</source>
        <translation>已完成更改：%1。</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Make 1 change?</source>
        <translation>进行 1 项更改？</translation>
    </message>
    <message>
        <source>Make %1 changes?</source>
        <translation>进行 %1 项更改？</translation>
    </message>
    <message>
        <source>Remove the packages that nothing needs any more?</source>
        <translation>卸载所有不再需要的软件包？</translation>
    </message>
    <message>
        <source>Remove %1 with their configuration files?</source>
        <translation>卸载 %1 并删除其配置文件？</translation>
    </message>
    <message>
        <source>Downgraded: %1.</source>
        <translation>已降级：%1。</translation>
    </message>
    <message>
        <source>The authorisation could not be asked for (no authentication agent, or polkit is not running): nothing was changed.</source>
        <translation>无法请求授权（没有身份验证代理，或 polkit 未运行）：系统未做任何更改。</translation>
    </message>
    <message>
        <source>Cancelled before anything ran: nothing was changed.</source>
        <translation>已在开始执行前取消：没有任何改动。</translation>
    </message>
</context>
<context>
    <name>AptProgressPanel</name>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>进度</translation>
    </message>
    <message>
        <source>Stop while it still downloads: nothing is changed</source>
        <translation>在下载期间停止：不做任何改动</translation>
    </message>
    <message>
        <source>Cancelling…</source>
        <translation>正在取消…</translation>
    </message>
    <message>
        <source>Waiting for the authorisation…</source>
        <translation>正在等待授权…</translation>
    </message>
</context>
<context>
    <name>AptProgressText</name>
    <message>
        <source>Preparing to configure %1</source>
        <translation>正在准备配置 %1</translation>
    </message>
    <message>
        <source>Preparing to remove %1</source>
        <translation>正在准备卸载 %1</translation>
    </message>
    <message>
        <source>Preparing %1</source>
        <translation>正在准备 %1</translation>
    </message>
    <message>
        <source>Unpacking %1</source>
        <translation>正在解包 %1</translation>
    </message>
    <message>
        <source>Installing %1</source>
        <translation>正在安装 %1</translation>
    </message>
    <message>
        <source>Configuring %1</source>
        <translation>正在配置 %1</translation>
    </message>
    <message>
        <source>Installed %1</source>
        <translation>已安装 %1</translation>
    </message>
    <message>
        <source>Removing %1</source>
        <translation>正在卸载 %1</translation>
    </message>
    <message>
        <source>Removed %1</source>
        <translation>已卸载 %1</translation>
    </message>
    <message>
        <source>Purging %1</source>
        <translation>正在彻底清除 %1</translation>
    </message>
    <message>
        <source>Purged %1</source>
        <translation>已彻底清除 %1</translation>
    </message>
    <message>
        <source>Running the trigger of %1</source>
        <translation>正在运行 %1 的触发器</translation>
    </message>
    <message>
        <source>Running dpkg</source>
        <translation>正在运行 dpkg</translation>
    </message>
    <message>
        <source>Downloading: file %1 of %2</source>
        <translation>正在下载：第 %1 个文件，共 %2 个</translation>
    </message>
    <message>
        <source>Downloading: %1</source>
        <translation>正在下载：%1</translation>
    </message>
    <message>
        <source>%1 failed: %2</source>
        <translation>%1 失败：%2</translation>
    </message>
    <message>
        <source>Configuration file %1 was changed here and in the package</source>
        <translation>配置文件 %1 在本机和软件包中都有改动</translation>
    </message>
    <message>
        <source>%1 (%2%)</source>
        <translation>%1（%2%）</translation>
    </message>
</context>
<context>
    <name>AptProxyFactory</name>
    <message>
        <source>APT&apos;s proxy setting %1 is not a proxy address: %2</source>
        <translation>APT 的代理设置 %1 不是有效的代理地址：%2</translation>
    </message>
</context>
<context>
    <name>AptRun</name>
    <message>
        <source>Not a package name: %1</source>
        <translation>不是软件包名：%1</translation>
    </message>
    <message>
        <source>apt-mark %1 %2 failed: %3</source>
        <translation>apt-mark %1 %2 失败：%3</translation>
    </message>
    <message>
        <source>apt-get ended with exit code %1</source>
        <translation>apt-get 以退出码 %1 结束</translation>
    </message>
    <message>
        <source>The installed version of dpkg cannot be read: %1</source>
        <translation>无法读取已安装的 dpkg 版本：%1</translation>
    </message>
    <message>
        <source>APT would not install %1 itself: a repository offers its package in the same version, and APT would take the repository&apos;s file instead. Nothing was changed.</source>
        <translation>APT 不会安装 %1 本身：有仓库提供了同一版本的该软件包，APT 会改用仓库中的文件。未做任何更改。</translation>
    </message>
</context>
<context>
    <name>AptTaskWords</name>
    <message>
        <source>Installing…</source>
        <translation>正在安装…</translation>
    </message>
    <message>
        <source>Upgrading…</source>
        <translation>正在升级…</translation>
    </message>
    <message>
        <source>Downgrading…</source>
        <translation>正在降级…</translation>
    </message>
    <message>
        <source>Removing…</source>
        <translation>正在卸载…</translation>
    </message>
    <message>
        <source>Purging…</source>
        <translation>正在清除…</translation>
    </message>
    <message>
        <source>Applying…</source>
        <translation>正在应用…</translation>
    </message>
    <message>
        <source>Fetching…</source>
        <translation>正在获取…</translation>
    </message>
    <message>
        <source>Checking…</source>
        <translation>正在检查…</translation>
    </message>
    <message>
        <source>Waiting…</source>
        <translation>正在等待…</translation>
    </message>
    <message>
        <source>The installation was not started: %1</source>
        <translation>未开始安装：%1</translation>
    </message>
    <message>
        <source>The upgrade was not started: %1</source>
        <translation>未开始升级：%1</translation>
    </message>
    <message>
        <source>The downgrade was not started: %1</source>
        <translation>未开始降级：%1</translation>
    </message>
    <message>
        <source>The removal was not started: %1</source>
        <translation>未开始卸载：%1</translation>
    </message>
    <message>
        <source>The purge was not started: %1</source>
        <translation>未开始清除：%1</translation>
    </message>
    <message>
        <source>The removal of the packages that nothing needs was not started: %1</source>
        <translation>未开始卸载不再需要的软件包：%1</translation>
    </message>
    <message>
        <source>The changes were not started: %1</source>
        <translation>未开始执行这些更改：%1</translation>
    </message>
    <message>
        <source>The package lists were not fetched: %1</source>
        <translation>未获取软件源列表：%1</translation>
    </message>
    <message>
        <source>Installing %1 failed.</source>
        <translation>安装 %1 失败。</translation>
    </message>
    <message>
        <source>The upgrade failed.</source>
        <translation>升级失败。</translation>
    </message>
    <message>
        <source>Upgrading %1 failed.</source>
        <translation>升级 %1 失败。</translation>
    </message>
    <message>
        <source>Downgrading %1 failed.</source>
        <translation>降级 %1 失败。</translation>
    </message>
    <message>
        <source>Removing %1 failed.</source>
        <translation>卸载 %1 失败。</translation>
    </message>
    <message>
        <source>Purging %1 failed.</source>
        <translation>清除 %1 失败。</translation>
    </message>
    <message>
        <source>Removing the packages that nothing needs failed.</source>
        <translation>卸载不再需要的软件包失败。</translation>
    </message>
    <message>
        <source>The changes failed: %1.</source>
        <translation>更改失败：%1。</translation>
    </message>
    <message>
        <source>Fetching the package lists failed.</source>
        <translation>获取软件源列表失败。</translation>
    </message>
    <message>
        <source>%1 cannot be installed</source>
        <translation>无法安装 %1</translation>
    </message>
    <message>
        <source>The packages cannot be upgraded</source>
        <translation>无法升级这些软件包</translation>
    </message>
    <message>
        <source>%1 cannot be upgraded</source>
        <translation>无法升级 %1</translation>
    </message>
    <message>
        <source>%1 cannot be downgraded</source>
        <translation>无法降级 %1</translation>
    </message>
    <message>
        <source>%1 cannot be removed</source>
        <translation>无法卸载 %1</translation>
    </message>
    <message>
        <source>%1 cannot be purged</source>
        <translation>无法清除 %1</translation>
    </message>
    <message>
        <source>The packages that nothing needs cannot be removed</source>
        <translation>无法卸载不再需要的软件包</translation>
    </message>
    <message>
        <source>These changes cannot be made</source>
        <translation>无法进行这些更改</translation>
    </message>
    <message>
        <source>The package lists cannot be fetched</source>
        <translation>无法获取软件源列表</translation>
    </message>
</context>
<context>
    <name>CatalogueReader</name>
    <message>
        <source>out of memory</source>
        <translation>内存不足</translation>
    </message>
    <message>
        <source>a line longer than %1 bytes</source>
        <translation>有一行超过 %1 字节</translation>
    </message>
    <message>
        <source>a Status that is not dpkg&apos;s</source>
        <translation>Status 字段不是 dpkg 的格式</translation>
    </message>
    <message>
        <source>no valid package name</source>
        <translation>没有有效的软件包名</translation>
    </message>
</context>
<context>
    <name>ConffileDialog</name>
    <message>
        <source>The configuration file %1 was changed</source>
        <translation>配置文件 %1 已被修改</translation>
    </message>
    <message>
        <source>%1 was changed on this system, and the package&apos;s new version changes it too. Keep this system&apos;s version, or install the package&apos;s? The other one stays beside it.</source>
        <translation>%1 已在本系统上被修改，而软件包的新版本也修改了它。保留本系统的版本，还是安装软件包的版本？另一个版本会保存在它旁边。</translation>
    </message>
    <message>
        <source>The two versions are the same.</source>
        <translation>两个版本相同。</translation>
    </message>
    <message>
        <source>The difference cannot be shown: %1</source>
        <translation>无法显示差异：%1</translation>
    </message>
    <message>
        <source>Install the package&apos;s version</source>
        <translation>安装软件包的版本</translation>
    </message>
    <message>
        <source>Keep this system&apos;s version</source>
        <translation>保留本系统的版本</translation>
    </message>
</context>
<context>
    <name>ConffilePrompt</name>
    <message>
        <source>the files are too long to compare</source>
        <translation>文件太长，无法比较</translation>
    </message>
</context>
<context>
    <name>ControlArea</name>
    <message>
        <source>The control file %1 cannot be written.</source>
        <translation>无法写入控制文件 %1。</translation>
    </message>
</context>
<context>
    <name>DebFileInfo</name>
    <message>
        <source>the path is not absolute</source>
        <translation>路径不是绝对路径</translation>
    </message>
    <message>
        <source>it ends after its first line</source>
        <translation>它在第一行之后就结束了</translation>
    </message>
    <message>
        <source>a member header of its archive is broken</source>
        <translation>其归档中的一个成员头已损坏</translation>
    </message>
    <message>
        <source>it is cut short</source>
        <translation>它不完整</translation>
    </message>
    <message>
        <source>package format %1</source>
        <translation>软件包格式 %1</translation>
    </message>
    <message>
        <source>its control member %1 is compressed in a way dpkg does not read</source>
        <translation>其控制成员 %1 的压缩方式 dpkg 无法读取</translation>
    </message>
    <message>
        <source>its control member is far larger than any package&apos;s</source>
        <translation>其控制成员远大于任何软件包的控制成员</translation>
    </message>
    <message>
        <source>its control member is corrupt (%1)</source>
        <translation>其控制成员已损坏（%1）</translation>
    </message>
    <message>
        <source>its control member is cut short</source>
        <translation>其控制成员不完整</translation>
    </message>
    <message>
        <source>its control member is corrupt</source>
        <translation>其控制成员已损坏</translation>
    </message>
    <message>
        <source>its control file is far larger than any package&apos;s</source>
        <translation>其控制文件远大于任何软件包的控制文件</translation>
    </message>
    <message>
        <source>its control file does not name the package, its version and its architecture</source>
        <translation>其控制文件没有写明软件包名、版本和架构</translation>
    </message>
    <message>
        <source>The file</source>
        <translation>该文件</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2.</source>
        <translation>无法读取 %1：%2。</translation>
    </message>
    <message>
        <source>%1 is not a Debian package file.</source>
        <translation>%1 不是 Debian 软件包文件。</translation>
    </message>
    <message>
        <source>%1 is not a Debian package file that dpkg reads (%2).</source>
        <translation>%1 不是 dpkg 能读取的 Debian 软件包文件（%2）。</translation>
    </message>
    <message>
        <source>%1 is damaged: %2.</source>
        <translation>%1 已损坏：%2。</translation>
    </message>
    <message>
        <source>%1 holds no control file: it is not a Debian package that can be installed.</source>
        <translation>%1 不含控制文件：它不是可以安装的 Debian 软件包。</translation>
    </message>
    <message>
        <source>%1 is for the architecture %2, which this system does not take (it takes %3).</source>
        <translation>%1 适用于 %2 架构，本系统不接受该架构（本系统接受 %3）。</translation>
    </message>
</context>
<context>
    <name>DebInstallDialog</name>
    <message>
        <source>%1 cannot be installed</source>
        <translation>无法安装 %1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Install the package file %1?</source>
        <translation>安装软件包文件 %1？</translation>
    </message>
    <message>
        <source>Package:</source>
        <translation>软件包：</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>版本：</translation>
    </message>
    <message>
        <source>Architecture:</source>
        <translation>架构：</translation>
    </message>
    <message>
        <source>Installed size:</source>
        <translation>安装后大小：</translation>
    </message>
    <message>
        <source>Depends on:</source>
        <translation>依赖：</translation>
    </message>
    <message>
        <source>nothing</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Conflicts with:</source>
        <translation>冲突：</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>描述：</translation>
    </message>
    <message>
        <source>Path:</source>
        <translation>路径：</translation>
    </message>
    <message>
        <source>Another change to the package system is on its way: wait until it has ended.</source>
        <translation>另一项软件包系统的更改正在进行：请等待它结束。</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>%1 is not installed.</source>
        <translation>%1 未安装。</translation>
    </message>
    <message>
        <source>%1 %2 is installed, which is newer than this file: installing it is a downgrade.</source>
        <translation>已安装 %1 %2，比此文件新：安装它是降级。</translation>
    </message>
    <message>
        <source>%1 %2 is installed already, the same version as this file.</source>
        <translation>已安装 %1 %2，与此文件版本相同。</translation>
    </message>
    <message>
        <source>%1 %2 is installed, which is older than this file: installing it is an upgrade.</source>
        <translation>已安装 %1 %2，比此文件旧：安装它是升级。</translation>
    </message>
    <message>
        <source>No repository offers %1.</source>
        <translation>没有仓库提供 %1。</translation>
    </message>
    <message>
        <source>The repositories offer %1, which is newer than this file.</source>
        <translation>仓库提供 %1，比此文件新。</translation>
    </message>
    <message>
        <source>The repositories offer %1 at most, which is older than this file.</source>
        <translation>仓库最高提供 %1，比此文件旧。</translation>
    </message>
    <message>
        <source>The repositories offer this same version.</source>
        <translation>仓库提供与此相同的版本。</translation>
    </message>
    <message>
        <source>Downgrade</source>
        <translation>降级</translation>
    </message>
    <message>
        <source>Upgrade</source>
        <translation>升级</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>安装</translation>
    </message>
</context>
<context>
    <name>DebconfDialog</name>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>DownloadRules</name>
    <message>
        <source>Only http and https addresses are downloaded, not %1</source>
        <translation>只下载 http 和 https 地址，不下载 %1 地址</translation>
    </message>
    <message>
        <source>Not a valid download address</source>
        <translation>不是有效的下载地址</translation>
    </message>
    <message>
        <source>More than %1 redirects</source>
        <translation>重定向超过 %1 次</translation>
    </message>
    <message>
        <source>A redirect without a valid address</source>
        <translation>重定向中没有有效的地址</translation>
    </message>
    <message>
        <source>A redirect from https to http</source>
        <translation>从 https 重定向到 http</translation>
    </message>
    <message>
        <source>“%1” is not a name a package file is saved under</source>
        <translation>“%1”不能用作安装包的文件名</translation>
    </message>
</context>
<context>
    <name>DpkgAudit</name>
    <message>
        <source>The package system was interrupted in the middle of a change.</source>
        <translation>软件包系统在一次更改中途被中断。</translation>
    </message>
    <message>
        <source>The package system was interrupted: not fully installed or configured: %1.</source>
        <translation>软件包系统曾被中断，以下软件包未完全安装或配置：%1。</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1（%2）</translation>
    </message>
    <message>
        <source>Repair the package system first.</source>
        <translation>请先修复软件包系统。</translation>
    </message>
    <message>
        <source>installation unfinished</source>
        <translation>未完成安装</translation>
    </message>
    <message>
        <source>unpacked, not configured</source>
        <translation>已解包，未配置</translation>
    </message>
    <message>
        <source>configuration unfinished</source>
        <translation>未完成配置</translation>
    </message>
    <message>
        <source>waiting for the triggers of another package</source>
        <translation>等待其他软件包的触发器</translation>
    </message>
    <message>
        <source>its triggers not yet run</source>
        <translation>触发器尚未运行</translation>
    </message>
    <message>
        <source>needs to be installed again</source>
        <translation>需要重新安装</translation>
    </message>
</context>
<context>
    <name>DpkgRepair</name>
    <message>
        <source>dpkg ended with exit code %1</source>
        <translation>dpkg 以退出码 %1 结束</translation>
    </message>
</context>
<context>
    <name>FileDownload</name>
    <message>
        <source>There is no usable home folder to download into</source>
        <translation>没有可用的主目录，无法下载</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>已取消</translation>
    </message>
    <message>
        <source>The server answered with HTTP status %1</source>
        <translation>服务器返回 HTTP 状态 %1</translation>
    </message>
    <message>
        <source>The server announced %1 bytes, more than the expected %2</source>
        <translation>服务器声明 %1 字节，超过预期的 %2 字节</translation>
    </message>
    <message>
        <source>The server sent more than the expected %1 bytes</source>
        <translation>服务器发送的数据超过预期的 %1 字节</translation>
    </message>
    <message>
        <source>Slower than %1 bytes a second for %2 seconds</source>
        <translation>传输速度低于每秒 %1 字节已达 %2 秒</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>未知错误</translation>
    </message>
    <message>
        <source>The file has %1 bytes instead of %2</source>
        <translation>文件大小为 %1 字节，而不是 %2 字节</translation>
    </message>
    <message>
        <source>The file does not match its %1 digest</source>
        <translation>文件与其 %1 摘要不符</translation>
    </message>
    <message>
        <source>The server sent the file compressed (%1), which is refused</source>
        <translation>服务器以压缩形式（%1）发送文件，已拒绝</translation>
    </message>
    <message>
        <source>Removed: the file could not be verified</source>
        <translation>已删除：无法校验该文件</translation>
    </message>
    <message>
        <source>The server sent more than %1 bytes without saying the file&apos;s size</source>
        <translation>服务器未说明文件大小，发送的数据已超过 %1 字节</translation>
    </message>
    <message>
        <source>The disk holding %1 is full</source>
        <translation>%1 所在的磁盘已满</translation>
    </message>
    <message>
        <source>Could not write to %1</source>
        <translation>无法写入 %1</translation>
    </message>
    <message>
        <source>%1: %2, open failed</source>
        <translation>%1：%2，无法打开</translation>
    </message>
</context>
<context>
    <name>FolderOpener</name>
    <message>
        <source>The folder could not be opened</source>
        <translation>无法打开文件夹</translation>
    </message>
    <message>
        <source>No file manager opened %1. Its files are there; open it from a file manager or a terminal.</source>
        <translation>没有文件管理器打开 %1。文件就在那里，请从文件管理器或终端中打开它。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>HistoryDialog</name>
    <message>
        <source>History of package changes</source>
        <translation>软件包变更历史</translation>
    </message>
    <message>
        <source>Search by package or command</source>
        <translation>按软件包或命令搜索</translation>
    </message>
    <message>
        <source>Search the history</source>
        <translation>搜索历史</translation>
    </message>
    <message>
        <source>Package changes, newest first</source>
        <translation>软件包变更，最新的在前</translation>
    </message>
    <message>
        <source>Reading the logs…</source>
        <translation>正在读取日志…</translation>
    </message>
    <message>
        <source>Take back…</source>
        <translation>撤销…</translation>
    </message>
    <message>
        <source>Plan the changes that take the selected run back</source>
        <translation>规划撤销所选变更所需的操作</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>The logs record no package changes.</source>
        <translation>日志中没有软件包变更记录。</translation>
    </message>
    <message>
        <source>No run names &quot;%1&quot;.</source>
        <translation>没有涉及“%1”的变更。</translation>
    </message>
</context>
<context>
    <name>HistoryModel</name>
    <message>
        <source>Installed</source>
        <translation>已安装</translation>
    </message>
    <message>
        <source>Reinstalled</source>
        <translation>已重新安装</translation>
    </message>
    <message>
        <source>Upgraded</source>
        <translation>已升级</translation>
    </message>
    <message>
        <source>Downgraded</source>
        <translation>已降级</translation>
    </message>
    <message>
        <source>Removed</source>
        <translation>已卸载</translation>
    </message>
    <message>
        <source>Purged</source>
        <translation>已彻底清除</translation>
    </message>
    <message>
        <source>dpkg (its log names no command)</source>
        <translation>dpkg（其日志未记录命令）</translation>
    </message>
    <message>
        <source>requested by %1</source>
        <translation>由 %1 发起</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1（%2）</translation>
    </message>
    <message>
        <source>came along (automatic)</source>
        <translation>随之安装（自动）</translation>
    </message>
</context>
<context>
    <name>HistoryReader</name>
    <message>
        <source>%1 could not be read: %2</source>
        <translation>无法读取 %1：%2</translation>
    </message>
    <message>
        <source>%1 was read only up to its first %2 bytes</source>
        <translation>%1 只读取了前 %2 字节</translation>
    </message>
    <message>
        <source>%1 is damaged and was read up to the damage: %2</source>
        <translation>%1 已损坏，只读取了损坏之前的部分：%2</translation>
    </message>
    <message>
        <source>%1 holds a NUL byte and was read up to it</source>
        <translation>%1 含有 NUL 字节，只读取了它之前的部分</translation>
    </message>
    <message>
        <source>%1 can be read only with administrator rights</source>
        <translation>%1 只有管理员权限才能读取</translation>
    </message>
</context>
<context>
    <name>InstallReasonText</name>
    <message>
        <source>Installed by you</source>
        <translation>由您安装</translation>
    </message>
    <message>
        <source>Installed automatically</source>
        <translation>自动安装</translation>
    </message>
    <message>
        <source>Installed automatically, needed by: %1</source>
        <translation>自动安装，被以下软件包需要：%1</translation>
    </message>
    <message>
        <source>Needed by: %1</source>
        <translation>被以下软件包需要：%1</translation>
    </message>
    <message>
        <source>Nothing you installed needs it any more: it is among the leftovers.</source>
        <translation>您安装的软件已不再需要它：它在“可清理”中。</translation>
    </message>
    <message>
        <source>On hold: upgrades leave it at its version.</source>
        <translation>已锁定：升级时保持其当前版本。</translation>
    </message>
    <message>
        <source>Removed, with its configuration files left: it is among the leftovers.</source>
        <translation>已卸载，但残留了配置文件：它在“可清理”中。</translation>
    </message>
    <message numerus="yes">
        <source>%1 and %n more</source>
        <translation>
            <numerusform>%1 及另外 %n 个</numerusform>
        </translation>
    </message>
    <message>
        <source>No longer needed: %1. See &quot;Leftovers&quot;.</source>
        <translation>已不再需要：%1。请查看“可清理”。</translation>
    </message>
</context>
<context>
    <name>LeftoversBar</name>
    <message>
        <source>Remove all that nothing needs (%1)</source>
        <translation>卸载所有不再需要的软件包（%1）</translation>
    </message>
    <message>
        <source>Purge leftover configuration (%1)</source>
        <translation>清除残留配置（%1）</translation>
    </message>
</context>
<context>
    <name>ListsFetch</name>
    <message>
        <source>Fetch the lists</source>
        <translation>获取软件源列表</translation>
    </message>
    <message>
        <source>Fetch the package lists of every repository anew (apt-get update)</source>
        <translation>重新获取所有软件源的软件包列表（apt-get update）</translation>
    </message>
    <message>
        <source>Not fetched: %1. The other repositories were fetched.</source>
        <translation>未能获取：%1。其余软件源已获取。</translation>
    </message>
    <message>
        <source>The package lists of every repository were fetched.</source>
        <translation>已获取所有软件源的软件包列表。</translation>
    </message>
    <message>
        <source>Fetching the lists failed.</source>
        <translation>获取软件源列表失败。</translation>
    </message>
    <message>
        <source>Fetching the lists was cancelled: the repositories not fetched by then keep their old lists.</source>
        <translation>已取消获取软件源列表：尚未获取的软件源保留原有列表。</translation>
    </message>
</context>
<context>
    <name>LockHolder</name>
    <message>
        <source>Process %1</source>
        <translation>进程 %1</translation>
    </message>
    <message>
        <source>Another program</source>
        <translation>另一个程序</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>App Manager</source>
        <translation>应用管理器</translation>
    </message>
    <message>
        <source>Menu</source>
        <translation>菜单</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>最大化</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Title bar</source>
        <translation>标题栏</translation>
    </message>
    <message>
        <source>History of package changes…</source>
        <translation>软件包变更历史…</translation>
    </message>
</context>
<context>
    <name>MarksPanel</name>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>Mark for installation</source>
        <translation>标记为安装</translation>
    </message>
    <message>
        <source>Mark for upgrade</source>
        <translation>标记为升级</translation>
    </message>
    <message>
        <source>Mark for removal</source>
        <translation>标记为卸载</translation>
    </message>
    <message>
        <source>Unmark</source>
        <translation>取消标记</translation>
    </message>
    <message>
        <source>Marked changes</source>
        <translation>已标记的更改</translation>
    </message>
    <message>
        <source>Plans all marked changes together, to be confirmed and carried out in one run</source>
        <translation>将所有已标记的更改一起规划，确认后一次执行</translation>
    </message>
    <message>
        <source>Forgets all marks</source>
        <translation>清除所有标记</translation>
    </message>
    <message>
        <source>Delete unmarks the selected change</source>
        <translation>按 Delete 取消所选更改的标记</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1（%2）</translation>
    </message>
    <message>
        <source>No longer marked: %1.</source>
        <translation>已取消标记：%1。</translation>
    </message>
    <message>
        <source>Not marked: %1.</source>
        <translation>未标记：%1。</translation>
    </message>
    <message>
        <source>marked to install</source>
        <translation>已标记为安装</translation>
    </message>
    <message>
        <source>marked to upgrade</source>
        <translation>已标记为升级</translation>
    </message>
    <message>
        <source>marked to remove</source>
        <translation>已标记为卸载</translation>
    </message>
    <message>
        <source>Install %1 %2</source>
        <translation>安装 %1 %2</translation>
    </message>
    <message>
        <source>Upgrade %1 to %2</source>
        <translation>将 %1 升级到 %2</translation>
    </message>
    <message>
        <source>Remove %1</source>
        <translation>卸载 %1</translation>
    </message>
    <message>
        <source>no longer in the package lists</source>
        <translation>已不在软件包列表中</translation>
    </message>
    <message>
        <source>no repository offers that version</source>
        <translation>没有仓库提供该版本</translation>
    </message>
    <message>
        <source>already installed</source>
        <translation>已安装</translation>
    </message>
    <message>
        <source>already at its newest version</source>
        <translation>已是最新版本</translation>
    </message>
    <message>
        <source>not installed</source>
        <translation>未安装</translation>
    </message>
    <message>
        <source>1 change marked</source>
        <translation>已标记 1 项更改</translation>
    </message>
    <message>
        <source>%1 changes marked</source>
        <translation>已标记 %1 项更改</translation>
    </message>
</context>
<context>
    <name>OutcomeLine</name>
    <message>
        <source>Details</source>
        <translation>详情</translation>
    </message>
</context>
<context>
    <name>PackageBuilder</name>
    <message>
        <source>No application is shown, so there is no package to build.</source>
        <translation>没有显示任何应用，因此没有可构建的安装包。</translation>
    </message>
    <message>
        <source>“%1” is not a package name.</source>
        <translation>“%1”不是软件包名。</translation>
    </message>
    <message>
        <source>There is no usable home folder (HOME is unset or names no folder), so there is no place for the package file.</source>
        <translation>没有可用的主目录（HOME 未设置或不是目录），安装包文件无处存放。</translation>
    </message>
    <message numerus="yes">
        <source>%n of the package&apos;s files cannot be read with your rights; without them the package would be incomplete.</source>
        <translation>
            <numerusform>该软件包有 %n 个文件以您的权限无法读取；缺少它们，安装包将不完整。</numerusform>
        </translation>
    </message>
    <message>
        <source>The program %1 is missing; it comes with the package of the same name.</source>
        <translation>缺少程序 %1；它由同名软件包提供。</translation>
    </message>
    <message>
        <source>The dpkg status file %1 cannot be read.</source>
        <translation>无法读取 dpkg 状态文件 %1。</translation>
    </message>
    <message>
        <source>%1 is not installed: there are no installed files to build a package from.</source>
        <translation>%1 未安装：没有可用来构建安装包的已安装文件。</translation>
    </message>
    <message>
        <source>%1 is not fully installed (dpkg reports “%2”), so a package built now could miss files or scripts. Finish its installation first, for instance with “sudo dpkg --configure -a”.</source>
        <translation>%1 未完全安装（dpkg 报告“%2”），现在构建的安装包可能缺少文件或脚本。请先完成安装，例如运行“sudo dpkg --configure -a”。</translation>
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
        <translation>dpkg-deb 以状态 %1 结束，没有生成安装包文件。</translation>
    </message>
    <message>
        <source>dpkg-deb could not be started.</source>
        <translation>无法启动 dpkg-deb。</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <source>The folder %1 cannot be made: %2</source>
        <translation>无法创建目录 %1：%2</translation>
    </message>
    <message>
        <source>The folder %1 is not yours to close to other users.</source>
        <translation>目录 %1 不属于您，无法禁止其他用户访问。</translation>
    </message>
    <message>
        <source>The disk is full: there is no room left in %1.</source>
        <translation>磁盘已满：%1 中没有剩余空间。</translation>
    </message>
    <message numerus="yes">
        <source>%n of the files that dpkg lists for the package are gone, so the package cannot be built whole. Reinstalling the package brings them back.</source>
        <translation>
            <numerusform>dpkg 为该软件包列出的文件中有 %n 个已不存在，因此无法构建完整的安装包。重新安装该软件包可以恢复它们。</numerusform>
        </translation>
    </message>
    <message>
        <source>No staging folder can be made in %1: %2</source>
        <translation>无法在 %1 中创建暂存目录：%2</translation>
    </message>
    <message>
        <source>dpkg&apos;s list of the package&apos;s files, %1, cannot be read: %2</source>
        <translation>无法读取 dpkg 的软件包文件列表 %1：%2</translation>
    </message>
</context>
<context>
    <name>PackageFileOpener</name>
    <message>
        <source>Install a package file…</source>
        <translation>安装软件包文件…</translation>
    </message>
    <message>
        <source>Install a package file</source>
        <translation>安装软件包文件</translation>
    </message>
    <message>
        <source>Debian packages (*.deb);;All files (*)</source>
        <translation>Debian 软件包 (*.deb);;所有文件 (*)</translation>
    </message>
    <message>
        <source>its package name is not one Debian allows</source>
        <translation>其软件包名不符合 Debian 的规定</translation>
    </message>
    <message>
        <source>its version is not one Debian allows</source>
        <translation>其版本不符合 Debian 的规定</translation>
    </message>
</context>
<context>
    <name>PackageSystemNotice</name>
    <message>
        <source>Details</source>
        <translation>详情</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>The package system was repaired.</source>
        <translation>软件包系统已修复。</translation>
    </message>
    <message>
        <source>The repair was not authorised: nothing was changed.</source>
        <translation>修复未获授权：未做任何更改。</translation>
    </message>
    <message>
        <source>The repair needs %1, which is not installed.</source>
        <translation>修复需要 %1，但它未安装。</translation>
    </message>
    <message>
        <source>The package system could not be repaired.</source>
        <translation>软件包系统无法修复。</translation>
    </message>
    <message>
        <source>Repairing…</source>
        <translation>正在修复…</translation>
    </message>
    <message>
        <source>Repair</source>
        <translation>修复</translation>
    </message>
    <message>
        <source>The repair could not ask for the authorisation (no authentication agent, or polkit is not running): nothing was changed.</source>
        <translation>修复无法请求授权（没有身份验证代理，或 polkit 未运行）：未做任何更改。</translation>
    </message>
    <message>
        <source>The repair was cancelled before it ran: nothing was changed.</source>
        <translation>修复在开始前已取消：未做任何更改。</translation>
    </message>
    <message>
        <source>Waiting…</source>
        <translation>正在等待…</translation>
    </message>
</context>
<context>
    <name>PackageTree</name>
    <message>
        <source>No staging folder can be made in %1: %2</source>
        <translation>无法在 %1 中创建暂存目录：%2</translation>
    </message>
    <message>
        <source>The folder %1 cannot be staged: %2</source>
        <translation>无法暂存目录 %1：%2</translation>
    </message>
    <message>
        <source>%1 cannot be staged: %2</source>
        <translation>无法暂存 %1：%2</translation>
    </message>
    <message>
        <source>The list of files to stage cannot be written in %1.</source>
        <translation>无法在 %1 中写入待暂存文件列表。</translation>
    </message>
    <message>
        <source>Copying the installed files failed.</source>
        <translation>复制已安装的文件失败。</translation>
    </message>
    <message>
        <source>%1 cannot be staged as %2: %3</source>
        <translation>无法将 %1 暂存为 %2：%3</translation>
    </message>
    <message>
        <source>%1 cannot be looked at: %2</source>
        <translation>无法查看 %1：%2</translation>
    </message>
    <message>
        <source>The owners of the staged files cannot be written in %1.</source>
        <translation>无法在 %1 中写入暂存文件的属主。</translation>
    </message>
    <message>
        <source>The diverted files cannot be staged: %1</source>
        <translation>无法暂存被转移的文件：%1</translation>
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
        <translation>正在读取 dpkg 为该软件包保存的信息…</translation>
    </message>
    <message>
        <source>Copying the installed files: %1 of %2</source>
        <translation>正在复制已安装的文件：%1/%2</translation>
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
        <translation>已写入：%1</translation>
    </message>
    <message>
        <source>The administrator may read them: with administrator rights the whole package is built, and the file is yours, readable by you only.</source>
        <translation>管理员可以读取它们：以管理员权限会构建完整的安装包，文件归您所有，且只有您可以读取。</translation>
    </message>
    <message>
        <source>Asking for administrator rights…</source>
        <translation>正在请求管理员权限…</translation>
    </message>
    <message>
        <source>Output folder: %1</source>
        <translation>生成目录: %1</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>打开目录</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Building the package of %1...</source>
        <translation>%1安装包构建中...</translation>
    </message>
    <message>
        <source>The package of %1 is built</source>
        <translation>%1安装包构建成功</translation>
    </message>
    <message>
        <source>The package of %1 could not be built</source>
        <translation>%1安装包构建失败</translation>
    </message>
    <message>
        <source>It holds files that other users may not read, so it is readable by you only, in a folder that only you may open.</source>
        <translation>它包含其他用户无权读取的文件，因此只有您可以读取，并存放在只有您能打开的目录中。</translation>
    </message>
</context>
<context>
    <name>PkgDownloadDlg</name>
    <message>
        <source>Download %1</source>
        <translation>下载 %1</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>No usable home folder</source>
        <translation>没有可用的主目录</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>No repository offers a version of %1, so there is nothing to download.</source>
        <translation>软件源中没有 %1 的任何版本，没有可下载的安装包。</translation>
    </message>
    <message>
        <source>The package is still being downloaded. Stop the download and close?</source>
        <translation>安装包仍在下载。要停止下载并关闭吗？</translation>
    </message>
    <message>
        <source>Stop and close</source>
        <translation>停止并关闭</translation>
    </message>
    <message>
        <source>Keep downloading</source>
        <translation>继续下载</translation>
    </message>
    <message>
        <source>Install this version</source>
        <translation>安装此版本</translation>
    </message>
    <message>
        <source>Upgrade to this version</source>
        <translation>升级到此版本</translation>
    </message>
    <message>
        <source>Downgrade to this version</source>
        <translation>降级到此版本</translation>
    </message>
    <message>
        <source>This version is installed</source>
        <translation>已安装此版本</translation>
    </message>
    <message>
        <source>Installed: %1</source>
        <translation>已安装：%1</translation>
    </message>
    <message>
        <source>This version is installed: nothing to do</source>
        <translation>已安装此版本，无需操作</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>选择版本：</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>Saved in:</source>
        <translation>保存位置：</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>打开目录</translation>
    </message>
    <message>
        <source>Downloaded/total:</source>
        <translation>已下载/总大小：</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>下载完成</translation>
    </message>
    <message>
        <source>Verification failed</source>
        <translation>校验失败</translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation>下载失败</translation>
    </message>
    <message>
        <source> (%1)</source>
        <translation>（%1）</translation>
    </message>
    <message>
        <source> (installed)</source>
        <translation>（已安装）</translation>
    </message>
    <message>
        <source>Downloaded, not verified</source>
        <translation>下载完成（未校验）</translation>
    </message>
    <message>
        <source>Not verified, removed</source>
        <translation>未校验，已删除</translation>
    </message>
    <message>
        <source>The package file could not be verified: its record gives no digest (SHA256, SHA1 or MD5sum), so nothing shows that it is the file the repository published. Keep it anyway?</source>
        <translation>无法校验此安装包文件：它的记录没有给出摘要（SHA256、SHA1 或 MD5sum），无法证明它就是软件源发布的文件。仍要保留它吗？</translation>
    </message>
    <message>
        <source>Keep the file</source>
        <translation>保留文件</translation>
    </message>
    <message>
        <source>Remove it</source>
        <translation>删除文件</translation>
    </message>
    <message>
        <source>unknown size</source>
        <translation>大小未知</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 / %2</translation>
    </message>
</context>
<context>
    <name>PkgInfoText</name>
    <message>
        <source>Installed on this computer</source>
        <translation>本地安装信息</translation>
    </message>
    <message>
        <source>Offered by the repositories</source>
        <translation>仓库安装包信息</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>(not installed)</source>
        <translation>(未安装)</translation>
    </message>
    <message>
        <source>Application name: %1
Package name: %2
Installed size: %3
Updated: %4
Maintainer: %5
Architecture: %6
Version: %7
Download address: %8
Package size: %9
Homepage: %10
Desktop entry: %11
Command: %12
Executable: %13
Depends: %14
Description: %15

</source>
        <translation>应用名：%1
包名：%2
安装后占用：%3
更新时间：%4
维护者：%5
架构：%6
版本：%7
下载地址：%8
安装包大小：%9
主页：%10
桌面文件：%11
执行命令：%12
执行路径：%13
依赖：%14
描述：%15

</translation>
    </message>
</context>
<context>
    <name>PlanReview</name>
    <message>
        <source>held (apt-mark hold)</source>
        <translation>已锁定（apt-mark hold）</translation>
    </message>
    <message>
        <source>a phased update that reaches this system later</source>
        <translation>分阶段推送的更新，稍后才会推送到本系统</translation>
    </message>
    <message>
        <source>its dependencies cannot be met now</source>
        <translation>目前无法满足其依赖关系</translation>
    </message>
</context>
<context>
    <name>ProcessRunner</name>
    <message>
        <source>program not found: %1</source>
        <translation>找不到程序：%1</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>App Manager</source>
        <translation>应用管理器</translation>
    </message>
    <message>
        <source>app manager</source>
        <translation>app manager</translation>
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
    <message>
        <source>The folder %1 is open to other users; a package with files that only the administrator may read is written only into a private folder.</source>
        <translation>目录 %1 对其他用户开放；包含只有管理员可读文件的安装包只会写入私有目录。</translation>
    </message>
</context>
<context>
    <name>ReloadNotice</name>
    <message>
        <source>Details</source>
        <translation>详情</translation>
    </message>
    <message>
        <source>Some package information could not be read.</source>
        <translation>部分软件包信息未能读取。</translation>
    </message>
    <message>
        <source>%1: damaged, read up to the damage (%2)</source>
        <translation>%1：已损坏，只读取了损坏之前的部分（%2）</translation>
    </message>
    <message>
        <source>%1: not read (%2)</source>
        <translation>%1：未读取（%2）</translation>
    </message>
    <message>
        <source>%1: read</source>
        <translation>%1：已读取</translation>
    </message>
    <message numerus="yes">
        <source>, %n record(s) left out</source>
        <translation>
            <numerusform>，略去了 %n 条记录</numerusform>
        </translation>
    </message>
    <message>
        <source>What the reload left out</source>
        <translation>重新加载时略去的内容</translation>
    </message>
</context>
<context>
    <name>SettingsFileCheck</name>
    <message>
        <source>%1 belongs to another user, and the program runs as root: it does not write into another user&apos;s home.</source>
        <translation>%1 属于另一个用户，而本程序以 root 身份运行：不会写入另一个用户的主目录。</translation>
    </message>
    <message>
        <source>%1 belongs to another user.</source>
        <translation>%1 属于另一个用户。</translation>
    </message>
    <message>
        <source>%1 cannot be examined: %2</source>
        <translation>无法检查 %1：%2</translation>
    </message>
    <message>
        <source>%1 is not a folder.</source>
        <translation>%1 不是文件夹。</translation>
    </message>
    <message>
        <source>Anyone may write into %1.</source>
        <translation>任何人都可以写入 %1。</translation>
    </message>
    <message>
        <source>%1 is a link; settings are not written through it.</source>
        <translation>%1 是链接；设置不会经由它写入。</translation>
    </message>
    <message>
        <source>%1 is not a regular file.</source>
        <translation>%1 不是普通文件。</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>Shows the installed and the available packages of this Debian system, and starts, uninstalls, downloads or rebuilds them.</source>
        <translation>显示本 Debian 系统中已安装和可获取的软件包，并可启动、卸载、下载或重新打包它们。</translation>
    </message>
    <message>
        <source>Unexpected argument: %1</source>
        <translation>多余的参数：%1</translation>
    </message>
    <message>
        <source>%1 needs a graphical desktop: there is no X display to show its window on.</source>
        <translation>%1 需要图形桌面：没有可显示窗口的 X 显示。</translation>
    </message>
    <message>
        <source>The Qt platform plugin &quot;%1&quot; is not installed.</source>
        <translation>未安装 Qt 平台插件“%1”。</translation>
    </message>
    <message>
        <source>The X display %1 did not answer within %2 seconds.</source>
        <translation>X 显示 %1 在 %2 秒内没有应答。</translation>
    </message>
    <message>
        <source>There is no Wayland compositor to connect to.</source>
        <translation>没有可连接的 Wayland 合成器。</translation>
    </message>
    <message>
        <source>A package file to install.</source>
        <translation>要安装的软件包文件。</translation>
    </message>
</context>
<context>
    <name>UndoPlanner</name>
    <message>
        <source>No repository offers these versions any more; they cannot be brought back: %1.</source>
        <translation>已没有软件源提供这些版本，无法恢复：%1。</translation>
    </message>
</context>
<context>
    <name>UpgradeBar</name>
    <message>
        <source>Upgrade</source>
        <translation>升级</translation>
    </message>
    <message>
        <source>Upgrade all</source>
        <translation>全部升级</translation>
    </message>
    <message numerus="yes">
        <source>Upgrades the %n chosen package(s).</source>
        <translation>
            <numerusform>升级所选的 %n 个软件包。</numerusform>
        </translation>
    </message>
    <message>
        <source>Choose the packages to upgrade (Ctrl or Shift for several).</source>
        <translation>选择要升级的软件包（按住 Ctrl 或 Shift 可选多个）。</translation>
    </message>
    <message>
        <source>Nothing can be upgraded.</source>
        <translation>没有可升级的软件包。</translation>
    </message>
    <message numerus="yes">
        <source>Upgrades all %n package(s) that can be upgraded; held packages stay.</source>
        <translation>
            <numerusform>升级全部 %n 个可升级的软件包；已锁定的软件包不变。</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>UserSettings</name>
    <message>
        <source>Settings are kept for this run only: %1</source>
        <translation>设置只保留到本次运行结束：%1</translation>
    </message>
</context>
</TS>
