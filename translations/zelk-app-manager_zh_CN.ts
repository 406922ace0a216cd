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
</TS>
