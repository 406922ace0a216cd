<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>AptPlanDialog</name>
    <message numerus="yes">
        <source>Upgrade %n package(s)?</source>
        <translation>
            <numerusform>Upgrade %n package?</numerusform>
            <numerusform>Upgrade %n packages?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>This also removes %n package(s): %1.</source>
        <translation>
            <numerusform>This also removes %n package: %1.</numerusform>
            <numerusform>This also removes %n packages: %1.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>InstallReasonText</name>
    <message numerus="yes">
        <source>%1 and %n more</source>
        <translation>
            <numerusform>%1 and %n more</numerusform>
            <numerusform>%1 and %n more</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PackageBuilder</name>
    <message numerus="yes">
        <source>%n of the package&apos;s files cannot be read with your rights; without them the package would be incomplete.</source>
        <translation>
            <numerusform>%n of the package&apos;s files cannot be read with your rights; without it the package would be incomplete.</numerusform>
            <numerusform>%n of the package&apos;s files cannot be read with your rights; without them the package would be incomplete.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n of the files that dpkg lists for the package are gone, so the package cannot be built whole. Reinstalling the package brings them back.</source>
        <translation>
            <numerusform>%n of the files that dpkg lists for the package is gone, so the package cannot be built whole. Reinstalling the package brings it back.</numerusform>
            <numerusform>%n of the files that dpkg lists for the package are gone, so the package cannot be built whole. Reinstalling the package brings them back.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ReloadNotice</name>
    <message numerus="yes">
        <source>, %n record(s) left out</source>
        <translation>
            <numerusform>, %n record left out</numerusform>
            <numerusform>, %n records left out</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>UpgradeBar</name>
    <message numerus="yes">
        <source>Upgrades the %n chosen package(s).</source>
        <translation>
            <numerusform>Upgrades the %n chosen package.</numerusform>
            <numerusform>Upgrades the %n chosen packages.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Upgrades all %n package(s) that can be upgraded; held packages stay.</source>
        <translation>
            <numerusform>Upgrades the %n package that can be upgraded; held packages stay.</numerusform>
            <numerusform>Upgrades all %n packages that can be upgraded; held packages stay.</numerusform>
        </translation>
    </message>
</context>
</TS>
