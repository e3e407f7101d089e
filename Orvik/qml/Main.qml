import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: mainWindow
    objectName: "mainWindow"
    title: "Orvik"
    width: 1100
    height: 720
    minimumWidth: 900
    minimumHeight: 580
    visible: true
}
