// The demo's game as version 1.2 of the resources brings it: it replaces the bundle's main.js.
var director = cc.Director.getInstance();
var size = director.getWinSize();
var scene = cc.Scene.create();
var title = cc.LabelTTF.create("Zelvo demo: main.js of package 1.2", "Arial", 32);
title.setPosition(cc.p(size.width / 2, size.height / 2));
scene.addChild(title);
director.replaceScene(scene);
cc.log("main.js of package 1.2 ran");

// The device's back and menu keys reach the game as these calls.
function onBack() {
    cc.log("back key");
}
function onMenu() {
    cc.log("menu key");
}
