// window.external of the map pages. The program pushes its state through the
// web channel (object "mapBridge"): the values of the hidden inputs, the two
// texts the pages ask for and, now and then, the group's track. The methods
// answer at once from the last state pushed; until the channel is up they
// answer empty values. A page that asks for the track before one was pushed
// gets an empty array and the program is told, so that the next cycle has it.
// Without the channel (a page that is not one of ours) nothing is answered.
(function () {
    'use strict';
    var state = { values: {}, jpgNum: '', recMidindx: '', track: null };
    var bridge = null;
    var trackWanted = false;

    function writeInputs() {
        var values = state.values;
        for (var id in values) {
            if (!Object.prototype.hasOwnProperty.call(values, id)) continue;
            var el = document.getElementById(id);
            if (el && el.tagName === 'INPUT') el.value = String(values[id]);
        }
    }

    function apply(json) {
        var s;
        try {
            s = JSON.parse(json);
        } catch (e) {
            return;
        }
        if (s.values && typeof s.values === 'object') state.values = s.values;
        if (typeof s.jpgNum === 'string') state.jpgNum = s.jpgNum;
        if (typeof s.recMidindx === 'string') state.recMidindx = s.recMidindx;
        if (Array.isArray(s.track)) {
            state.track = s.track;
            trackWanted = false;
        }
        writeInputs();
    }

    function askForTrack() {
        if (trackWanted) return;
        trackWanted = true;
        if (bridge) bridge.needTrack();
    }

    var external = {
        JS2C_GetData: function () { return '\u4f60\u597d\u54c7\uff01'; },
        JS2C_GetDataList: function () { return ['hello', 'world']; },
        JS2C_GetGPSData: function () {
            if (state.track === null) {
                askForTrack();
                return [];
            }
            return state.track.slice();
        },
        JS2C_GetJpgNum: function () { return state.jpgNum; },
        JS2C_GetrecMidindx: function () { return state.recMidindx; },
        DebugView: function (text) {
            if (bridge) bridge.debugView(String(text));
        }
    };
    try {
        Object.defineProperty(window, 'external', { value: external, writable: false, configurable: false });
    } catch (e) {
        window.external = external;
    }

    document.addEventListener('DOMContentLoaded', writeInputs);

    if (typeof qt === 'undefined' || !qt.webChannelTransport || typeof QWebChannel !== 'function') return;
    new QWebChannel(qt.webChannelTransport, function (channel) {
        var b = channel.objects.mapBridge;
        if (!b) return;
        b.statePushed.connect(apply);
        b.callRequested.connect(function (json, name) {
            apply(json);
            var f = window[name];
            if (typeof f === 'function') f('5+Math.sin(9)');
        });
        bridge = b;
        if (trackWanted) bridge.needTrack();
        bridge.requestSnapshot();
    });
})();
