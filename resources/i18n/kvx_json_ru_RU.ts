<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>APMMavlinkStreamRate.SettingsGroup.json</name>
    <message>
        <source>Controlled By Vehicle,0 hz,1 hz,2 hz,3 hz,4 hz,5 hz,6 hz,7 hz,8 hz,9 hz,10 hz,50 hz,100 hz</source>
        <translation>Управляет аппарат,0 Гц,1 Гц,2 Гц,3 Гц,4 Гц,5 Гц,6 Гц,7 Гц,8 Гц,9 Гц,10 Гц,50 Гц,100 Гц</translation>
    </message>
</context>
</TS>
