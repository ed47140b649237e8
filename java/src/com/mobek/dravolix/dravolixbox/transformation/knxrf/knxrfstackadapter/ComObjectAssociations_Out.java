package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import java.util.List;

/** The associations of one group object: its send group address id and its receive group address ids. */
public class ComObjectAssociations_Out {
    private final int number;
    private final String sendId;
    private final List<String> receiveIds;

    /** Made by the native side with the signature "(ILjava/lang/String;Ljava/util/List;)V". */
    public ComObjectAssociations_Out(int number, String sendId, List<String> receiveIds) {
        this.number = number;
        this.sendId = sendId;
        this.receiveIds = receiveIds;
    }

    public int getNumber() { return number; }

    /** The send group address id; the empty string when the object has none. */
    public String getSendId() { return sendId; }

    /** The receive group address ids, in byte-wise ascending order, without the send id. */
    public List<String> getReceiveIds() { return receiveIds; }

    @Override
    public String toString() {
        return "ComObjectAssociations_Out[number=" + number + ", send=" + sendId + ", receive=" + receiveIds + "]";
    }
}
