// The demo's game: one scene with a line of text, in place of the real game's scripts. A package of a
// newer version brings its own main.js, which runs in place of this one.
var director = cc.Director.getInstance();
var size = director.getWinSize();
var scene = cc.Scene.create();
var title = cc.LabelTTF.create("Zelvo demo: main.js of the bundle (1.0)", "Arial", 32);
title.setPosition(cc.p(size.width / 2, size.height / 2));
scene.addChild(title);

// A name field below the title (zelvo's control input types into it with "type TEXT").
var field = cc.Node.create();
field.setPosition(cc.p(size.width / 2, size.height / 2 - 60));
scene.addChild(field);
util.editBox(cc.size(300, 40), field, 12, 'your name');

director.replaceScene(scene);
cc.log("main.js of the bundle ran");

// The device's back and menu keys reach the game as these calls; the menu key greets the name typed.
function onBack() {
    cc.log("back key");
}
function onMenu() {
    cc.log("menu key");
    util.messageBox('Hello, ' + util.getEditBoxText(field) + '!', 'Zelvo demo');
}
