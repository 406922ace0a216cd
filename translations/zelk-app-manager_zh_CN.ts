<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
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
    <message>
        <source>Install</source>
        <translation>安装</translation>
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
        <source>Installing…</source>
        <translation>正在安装…</translation>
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
    <name>PkgDownloadDlg</name>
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
</context>
<context>
    <name>QObject</name>
    <message>
        <source>App Manager</source>
        <translation>应用管理器</translation>
    </message>
</context>
</TS>
