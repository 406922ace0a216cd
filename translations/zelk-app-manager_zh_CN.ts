<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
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
        <source>The file does not match its SHA256 digest</source>
        <translation>文件与其 SHA256 摘要不符</translation>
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
</context>
<context>
    <name>QObject</name>
    <message>
        <source>App Manager</source>
        <translation>应用管理器</translation>
    </message>
</context>
</TS>
